// The window-less document through which the document controller hands a file to the application
// delegate: made with a path to open later (the launch has not finished), or with a file that is not an
// archive (it joins the delegate's batch of dropped files). It is never registered with the controller.
#pragma once

#include "platform/Document.h"

namespace quova {

class QXDraggedFile : public Document {
  Q_OBJECT

 public:
  // Hands the path to the delegate's deferred opens.
  static QXDraggedFile* initWithURL(const QString& path);
  // Hands the path to the delegate's current drop batch.
  static QXDraggedFile* initWithContentsOfURL(const QString& path, const QString& type);

  void makeWindowControllers() override {}
};

}  // namespace quova

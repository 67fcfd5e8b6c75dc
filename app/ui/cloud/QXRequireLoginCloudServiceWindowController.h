// The small window that tells that a cloud service needs a sign-in: the cloud's icon and name. The icon
// is the image named "%@_icon_50X50.png" after the service's name in the registry's shared services.
#pragma once

#include <QDialog>
#include <mutex>

#include "core/cloud/CloudServiceVariant.h"

namespace quova {

class QXRequireLoginCloudServiceWindowController : public QDialog {
  Q_OBJECT
 public:
  explicit QXRequireLoginCloudServiceWindowController(CloudServicePtr service, QWidget* parent = nullptr);
  ~QXRequireLoginCloudServiceWindowController() override;

  CloudServicePtr cloudService() const;
  QString cloudServiceIconImage() const;

 private:
  mutable std::mutex m_;
  CloudServicePtr service_;
  QString icon_;
};

}  // namespace quova

// A whole-archive operation that writes one new archive at a chosen path in a chosen format (save as,
// convert): the path, the type and the engine's extension its panel gives.
#pragma once

#include <QFileInfo>

#include "core/documents/WholeArchiveOperation.h"

namespace quova {

class NewArchiveOperation : public WholeArchiveOperation {
 public:
  using WholeArchiveOperation::WholeArchiveOperation;

  void setArchivePath(const QString& path) { archivePath_ = path; }
  QString archivePath() const { return archivePath_; }
  // "com.quova.zip-archive", "com.quova.zipx-archive" or "public.archive.lha".
  void setSelectedArchiveType(const QString& type) { selectedType_ = type; }
  QString selectedArchiveType() const { return selectedType_; }
  // The engine's type: "zip", "zipx", "lha".
  void setSelectedArchiveTypeExtension(const QString& ext) { selectedExtension_ = ext.toLower(); }
  QString selectedArchiveTypeExtension() const { return selectedExtension_; }

 protected:
  // The chosen engine type, else the target's own extension.
  QString targetExtension() const {
    return selectedExtension_.isEmpty() ? QFileInfo(archivePath_).suffix().toLower() : selectedExtension_;
  }

  QString archivePath_, selectedType_, selectedExtension_;
};

}  // namespace quova

// Open documents, URLs and paths as the drop window's rows of archives that can take files: only paths
// whose real archive extension is zip, zipx or lha, in input order. No reverse.
#pragma once

#include <QList>
#include <QVariant>
#include <functional>

#include "base/shell/QXDetailZipIconViewItem.h"

namespace quova {

class QXDocumentArrayToEditableArchivePathArray {
 public:
  // The display name under which the cloud registry lists a service (the last such name).
  using ServiceName = std::function<QString(const void* service)>;

  explicit QXDocumentArrayToEditableArchivePathArray(ServiceName serviceName = {}) : serviceName_(std::move(serviceName)) {}

  // Elements may be Document pointers (QObject*), QUrls or path strings; others are skipped. A
  // non-list input gives nothing.
  std::optional<QList<QXDetailZipIconViewItem>> transform(const QVariant& value) const;
  QVariant transformedValue(const QVariant& value) const;

 private:
  ServiceName serviceName_;
};

}  // namespace quova

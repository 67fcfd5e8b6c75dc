// The archive extension comes from the file's content (PathUtilities), so a renamed Zip still counts.
#include "base/shell/QXDocumentArrayToEditableArchivePathArray.h"

#include "base/shell/ArchiveDocumentInterface.h"
#include "base/shell/PathUtilities.h"

namespace quova {

// Filters a mixed list down to rows for archives. Each element is reduced to a local path, the
// path is tested by its real archive extension, and an open document that passes also brings its
// pointer and cloud details. transformedValue wraps the same result for callers that work with
// QVariant.
std::optional<QList<QXDetailZipIconViewItem>> QXDocumentArrayToEditableArchivePathArray::transform(const QVariant& value) const {
  if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) return std::nullopt;
  QList<QXDetailZipIconViewItem> out;
  for (const QVariant& element : value.toList()) {
    QString path;
    Document* document = nullptr;
    // A QObject of another class leaves document null, matches neither test below and is skipped.
    if (element.canConvert<QObject*>() && (document = qobject_cast<Document*>(element.value<QObject*>()))) {
      path = document->filePath();
    } else if (element.typeId() == QMetaType::QUrl) {
      path = element.toUrl().toLocalFile();
    } else if (element.typeId() == QMetaType::QString) {
      path = element.toString();
    } else {
      continue;
    }
    // A URL that is not a local file ends here, since toLocalFile gives an empty string for it.
    if (path.isEmpty()) continue;
    const QString ext = PathUtilities::standardArchiveExtensionForFilePath(path);
    if (ext != "zip" && ext != "zipx" && ext != "lha") continue;
    QXDetailZipIconViewItem item;
    item.url = QUrl::fromLocalFile(path);
    // The cast of a null document is null, so rows from URLs and strings carry only the URL.
    if (auto* archive = dynamic_cast<ArchiveDocumentInterface*>(document)) {
      item.archive = document;
      if (archive->isCloudArchive()) {
        item.isCloudEntry = true;
        if (serviceName_) item.cloudServiceName = serviceName_(archive->relatedCloudService());
      }
    }
    out << item;
  }
  return out;
}

QVariant QXDocumentArrayToEditableArchivePathArray::transformedValue(const QVariant& value) const {
  const auto items = transform(value);
  // Input that is no list gives an invalid QVariant; a list without archives gives a valid, empty
  // list.
  if (!items) return {};
  QVariantList out;
  for (const auto& i : *items) out << QVariant::fromValue(i);
  return out;
}

}  // namespace quova

// The engine renders a code's message through an archive object (QvArchive::getArcLibErrorString);
// the per-format objects used for codes of another band are made for the lookup and dropped after it.
#include "documents/EngineErrorText.h"

#include "qvengine/QvArchiveFactory.h"

namespace quova {
namespace {

constexpr int kErrorLevel = 30;

QString messageOf(QvArchive& archive, int code) {
  return QString::fromStdString(archive.getArcLibErrorString(QvErrorDescription(code, std::nullopt), kErrorLevel))
      .trimmed();
}

}  // namespace

QString engineMessageForCode(int code, QvArchive* from) {
  if (from)
    if (QString text = messageOf(*from, code); !text.isEmpty()) return text;
  for (const char* type : {"zip", "lha", "rar", "gzip", "tar", "7z", "bzip2", "z", "xz", "vdisk"}) {
    const auto archive = QvArchiveFactory::archiveWithName(std::string(), std::string(type));
    if (!archive) continue;
    if (QString text = messageOf(*archive, code); !text.isEmpty()) return text;
  }
  return QString();
}

QString engineErrorText(const QvErrorDescription& error, QvArchive* from) {
  if (const auto& d = error.localizedDescription(); d && !d->empty()) return QString::fromStdString(*d);
  const QString text = engineMessageForCode(error.code(), from);
  return text.isEmpty() ? QString("error %1").arg(error.code()) : text;
}

QvErrorRef withEngineText(const QvErrorRef& error, QvArchive* from) {
  if (!error) return error;
  if (const auto& d = error->localizedDescription(); d && !d->empty()) return error;
  const QString text = engineMessageForCode(error->code(), from);
  if (text.isEmpty()) return error;
  return std::make_shared<QvErrorDescription>(error->code(), text.toStdString());
}

}  // namespace quova

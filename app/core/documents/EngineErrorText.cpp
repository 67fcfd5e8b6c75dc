// The engine renders a code's message through an archive object (QvArchive::getArcLibErrorString).
// For codes of another band, one unloaded object of each format is made on first use and kept for the
// process's life; the lookups through them are serialised.
#include "core/documents/EngineErrorText.h"

#include <memory>
#include <mutex>
#include <vector>

#include "qvengine/QvArchiveFactory.h"

namespace quova {
namespace {

constexpr int kErrorLevel = 30;

QString messageOf(QvArchive& archive, int code) {
  return QString::fromStdString(archive.getArcLibErrorString(QvErrorDescription(code, std::nullopt), kErrorLevel))
      .trimmed();
}

std::mutex& formatsMutex() {
  static std::mutex m;
  return m;
}

// Never destroyed: the lookups may come from any thread until the process ends.
std::vector<std::unique_ptr<QvArchive>>& formats() {
  static auto* list = [] {
    auto* made = new std::vector<std::unique_ptr<QvArchive>>;
    for (const char* type : {"zip", "lha", "rar", "gzip", "tar", "7z", "bzip2", "z", "xz", "vdisk"})
      if (auto a = QvArchiveFactory::archiveWithName(std::string(), std::string(type))) made->push_back(std::move(a));
    return made;
  }();
  return *list;
}

}  // namespace

QString engineMessageForCode(int code, QvArchive* from) {
  if (from)
    if (QString text = messageOf(*from, code); !text.isEmpty()) return text;
  std::lock_guard lock(formatsMutex());
  for (const auto& archive : formats())
    if (QString text = messageOf(*archive, code); !text.isEmpty()) return text;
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

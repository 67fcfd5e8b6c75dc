// The archive's format is read from its file, so a renamed or upper-case file still counts as what it
// is; the chosen name has only its extension.
#include "core/window/CloudSaveFormat.h"

#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <algorithm>

#include "core/documents/QXFilterOperation.h"
#include "platform/MimeRegistry.h"

namespace quova::CloudSaveFormat {

namespace {
struct Target {
  const char* conformsTo;  // the identifier whose types the chosen name's type is one of
  const char* extension;
  const char* archiveType;
};
// The formats a save writes.
constexpr Target kTargets[] = {
    {"com.quova.zipx-archive", "zipx", "com.quova.zipx-archive"},
    {"public.archive.lha", "lha", "public.archive.lha"},
    {"com.pkware.zip-archive", "zip", "com.quova.zip-archive"},
};

// The format of ours the chosen type is (the format's own type, not one built on it: a .jar is no Zip
// name); null for none.
const Target* targetOf(const QString& chosenType) {
  for (const Target& t : kTargets)
    if (MimeRegistry::mimeTypesForIdentifier(t.conformsTo).contains(chosenType)) return &t;
  return nullptr;
}
}  // namespace

bool filterLeavesFilesOut(qint64 index) {
  if (index < 0) return false;
  const QVariantList filters = QXFilterOperation::filterList();
  if (index >= filters.size()) return false;
  const QVariantMap filter = filters.value(int(index)).toMap();
  // "*.*" takes every file, and an empty pattern matches no name.
  const QStringList exclude = QXFilterOperation::clearFilters(filter.value("ExcludeFilterList").toStringList());
  return !QXFilterOperation::clearFilters(filter.value("IncludeFilterList").toStringList()).contains("*.*") ||
         !std::all_of(exclude.begin(), exclude.end(), [](const QString& p) { return p.isEmpty(); });
}

Decision decide(const QString& chosenName, const QString& archivePath, const Choices& choices) {
  Decision d;
  const QString extension = QFileInfo(chosenName).suffix().toLower();
  const QString chosenType = extension.isEmpty() ? QString() : MimeRegistry::typeForExtension(extension);
  const Target* target = chosenType.isEmpty() ? nullptr : targetOf(chosenType);
  const bool filtered = filterLeavesFilesOut(choices.filterIndex);
  if (!choices.password.isEmpty() || filtered) {
    if (!target) {
      d.refusal = QObject::tr("Only a Zip, Zipx or LHA archive can be saved encrypted or filtered.");
    } else if (!choices.password.isEmpty() && QString(target->extension) == "lha") {
      d.refusal = QObject::tr("An LHA archive cannot be encrypted.");
    } else {
      d.rewrite = true;
      d.extension = target->extension;
      d.archiveType = target->archiveType;
    }
    return d;
  }
  if (!target) return d;
  const QString archiveType = MimeRegistry::typeForFile(archivePath);
  if (!archiveType.isEmpty() &&
      (MimeRegistry::conformsTo(chosenType, archiveType) || MimeRegistry::conformsTo(archiveType, chosenType)))
    return d;
  d.convert = true;
  d.extension = target->extension;
  d.archiveType = target->archiveType;
  return d;
}

}  // namespace quova::CloudSaveFormat

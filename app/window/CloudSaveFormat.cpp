// The archive's format is read from its file, so a renamed or upper-case file still counts as what it
// is; the chosen name has only its extension.
#include "window/CloudSaveFormat.h"

#include <QFileInfo>

#include "platform/MimeRegistry.h"

namespace quova::CloudSaveFormat {

namespace {
struct Target {
  const char* conformsTo;  // the identifier whose types the chosen name's type is one of
  const char* extension;
  const char* archiveType;
};
// The formats a save converts into.
constexpr Target kTargets[] = {
    {"com.quova.zipx-archive", "zipx", "com.quova.zipx-archive"},
    {"public.archive.lha", "lha", "public.archive.lha"},
    {"com.pkware.zip-archive", "zip", "com.quova.zip-archive"},
};
}  // namespace

Decision decide(const QString& chosenName, const QString& archivePath) {
  Decision d;
  const QString extension = QFileInfo(chosenName).suffix().toLower();
  if (extension.isEmpty()) return d;
  const QString chosenType = MimeRegistry::typeForExtension(extension);
  const QString archiveType = MimeRegistry::typeForFile(archivePath);
  if (!chosenType.isEmpty() && !archiveType.isEmpty() &&
      (MimeRegistry::conformsTo(chosenType, archiveType) || MimeRegistry::conformsTo(archiveType, chosenType)))
    return d;
  for (const Target& t : kTargets) {
    // The format's own type, not one built on it (a .jar is no Zip name).
    if (!MimeRegistry::mimeTypesForIdentifier(t.conformsTo).contains(chosenType)) continue;
    d.convert = true;
    d.extension = t.extension;
    d.archiveType = t.archiveType;
    return d;
  }
  return d;
}

}  // namespace quova::CloudSaveFormat

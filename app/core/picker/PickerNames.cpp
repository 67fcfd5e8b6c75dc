/*
 * Applies the picker's naming rules as functions of their arguments, apart from the list of types
 * that can be opened, which is built from the MIME registry. The format functions work as a pair:
 * one chooses the pop-up's item from an archive name, the other turns an item back into an
 * extension.
 */
#include "core/picker/PickerNames.h"

#include <QFileInfo>

#include "core/viewrules/TypedNames.h"
#include "platform/MimeRegistry.h"

namespace quova::picker {

// With "untitled" and "untitled 1" taken, the result is "untitled 2". A sibling that differs only
// in case does not count as taken.
QString proposedFolderName(const QString& untitled, const QStringList& siblingNames) {
  if (!siblingNames.contains(untitled, Qt::CaseSensitive)) return untitled;
  for (long n = 1;; ++n) {
    const QString candidate = QString("%1 %2").arg(untitled).arg(n);
    if (!siblingNames.contains(candidate, Qt::CaseSensitive)) return candidate;
  }
}

QString typedFolderName(const QString& typed) { return views::sanitizedTypedName(typed); }

bool canCreateFolderNamed(const QString& typed) {
  const QString name = typedFolderName(typed);
  return !name.isEmpty() && name != "." && name != "..";
}

// Each character is replaced by exactly one, so the text keeps its length.
QString typedSaveName(const QString& typed) {
  QString out = typed;
  out.replace('\\', '-').replace('"', '-').replace('/', '-');
  return out;
}

bool saveNameFits(const QString& name, const QString& extension) {
  const QString whole = extension.isEmpty() ? name : name + "." + extension;
  // Counts bytes, not characters: 126 two-byte letters plus ".zip" make 256 and are refused, 125
  // make 254 and fit.
  return whole.toUtf8().size() <= 255;
}

SaveFormat saveFormatForArchiveName(const QString& archiveName) {
  const QString ext = QFileInfo(archiveName).suffix().toLower();
  SaveFormat f;
  if (ext == "lha") {
    f.thirdShown = true;
    f.selected = 2;
  } else if (ext == "zip") {
    f.selected = 0;
  } else if (ext == "zipx") {
    f.selected = 1;
  } else {
    // "a.7z" shows "7z" as the third item.
    f.thirdShown = true;
    f.thirdTitle = ext;
    f.selected = 2;
  }
  return f;
}

QString extensionForFormatItem(int item, const QString& title) {
  if (item == 0) return "zip";
  if (item == 1) return "zipx";
  return title.toLower();
}

const QStringList& canOpenFileTypes() {
  // Built on the first call and kept; an extension shared by several identifiers stays at its
  // first place.
  static const QStringList types = [] {
    QStringList out;
    for (const QString& id : MimeRegistry::archiveTypeIdentifiers())
      for (const QString& ext : MimeRegistry::extensionsForIdentifier(id))
        if (!out.contains(ext.toLower())) out << ext.toLower();
    return out;
  }();
  return types;
}

}  // namespace quova::picker

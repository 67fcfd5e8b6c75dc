// The archive window's value transformers and the whole-number input check. Each transformer is a named
// function registered in the application's transformer registry (registerWindowValueTransformers), in
// place of the pass-through ones the shell registers at start-up:
// "QXBytesToReadableString", "QXBytesToReadableNumber", "QXBytesToReadableUnit",
// "QXBytesToReadableDetailedString" (byte counts), "QXArchiveDescription" (where an archive lies and
// where it came from), "QXArchiveIcon" (the archive icon's resource name) and "QXAttributedFilename"
// (the zip bar's name with its extension set apart).
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

#include "base/shell/TextUtilities.h"

class QFontMetrics;

namespace quova {

class QXZipArchive;

void registerWindowValueTransformers();

// Byte counts: a number (any integer type) or nothing (nil) for anything else.
QVariant bytesToReadableString(const QVariant& value, bool hideNumber, bool hideUnit, bool showFullBytes);

// The archive's description: "In PLACE" with PLACE linked to the archive file (the folder's name, or
// the volume's name for a file in "/"; a cloud archive names its service, unlinked), then the line of
// where the file came from when its extended attributes say so.
struct ArchiveDescription {
  AttributedText place;
  std::optional<AttributedText> origin;
  // Rich text with enough leading line breaks that the text is at least `minimumHeight` tall.
  QString toHtml(double lineHeight, double minimumHeight = 45) const;
  // A copy whose lines are at most `width` wide in `metrics`: a wider line loses the middle of its
  // linked part (of its whole text when nothing is linked) to an ellipsis, the link staying as it was.
  ArchiveDescription elided(const QFontMetrics& metrics, int width) const;
};
std::optional<ArchiveDescription> archiveDescription(const QXZipArchive* archive);
// The description of an archive at `path`; `cloudServiceName` non-empty for a cloud archive.
ArchiveDescription archiveDescriptionForPath(const QString& path, const QString& cloudServiceName = {});
// The label of the mount that holds the path, else its display name; nothing when no mount holds it.
std::optional<QString> volumeNameForPath(const QString& path);

// The kind of the archive icon ("tar-gz" for NAME.tar.gz) and its resource name "file-512-KIND.png".
QString archiveIconKindForPath(const QString& path);
QString archiveIconResourceForPath(const QString& path);

// The zip bar's file name: the last component, split into the name and the extension with its dot.
struct AttributedFilename {
  QString name;
  QString extension;  // "" when there is none
};
std::optional<AttributedFilename> attributedFilename(const QVariant& value);

// Whole-number typing: an empty string, or one scanned whole number (a sign allowed) and nothing after
// it; 0 only when zeroValid. A refused string beeps.
bool isPartialIntegerStringValid(const QString& text, bool zeroValid);

}  // namespace quova

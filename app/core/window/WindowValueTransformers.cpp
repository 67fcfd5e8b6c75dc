// The transformers work on plain values, so the bars and tests call them directly; the registry holds
// them for whatever looks them up by name.
#include "core/window/WindowValueTransformers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStorageInfo>
#include <QUrl>

#include "base/shell/FileMetadata.h"
#include "base/shell/PathUtilities.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/ByteCountText.h"
#include "platform/ValueTransformers.h"

namespace quova {

// Only the listed integer and floating types count as numbers, so a numeric string or a bool
// answers an invalid QVariant, as does a null value. Hiding both number and unit leaves nothing to
// show and answers the same. When a flag clashes with showFullBytes, the hiding flag wins, because
// the style is chosen in the order hideUnit, hideNumber, showFullBytes.
QVariant bytesToReadableString(const QVariant& value, bool hideNumber, bool hideUnit, bool showFullBytes) {
  if (!value.isValid() || value.isNull()) return {};
  const int type = value.typeId();
  const bool integral = type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
                        type == QMetaType::ULongLong || type == QMetaType::Long || type == QMetaType::ULong;
  const bool floating = type == QMetaType::Double || type == QMetaType::Float;
  if (!integral && !floating) return {};
  if (hideNumber && hideUnit) return {};
  const int64_t bytes = type == QMetaType::ULongLong ? int64_t(value.toULongLong()) : value.toLongLong();
  // The sign is read from the unrounded value: toLongLong rounds a double, so -0.4 has already
  // become 0 in `bytes` and would pass as a zero count. Negative integers aren't caught here and
  // go on to readableByteCount.
  if (floating && value.toDouble() < 0) return QString("?");
  const ByteCountStyle style = hideUnit     ? ByteCountStyle::NumberOnly
                               : hideNumber ? ByteCountStyle::UnitOnly
                               : showFullBytes ? ByteCountStyle::FullBytes
                                               : ByteCountStyle::Plain;
  return readableByteCount(bytes, style);
}

// The storage query goes to the folder that holds the path, so the file itself need not exist.
std::optional<QString> volumeNameForPath(const QString& path) {
  const QStorageInfo storage(QFileInfo(path).absolutePath());
  if (!storage.isValid()) return std::nullopt;
  QString name = storage.name();
  if (name.isEmpty()) name = storage.displayName();
  if (name.isEmpty()) name = storage.rootPath();
  return name;
}

ArchiveDescription archiveDescriptionForPath(const QString& path, const QString& cloudServiceName) {
  ArchiveDescription d;
  const QString format = QApplication::translate("ZipBar", "In %@");
  if (!cloudServiceName.isEmpty()) {
    d.place.text = QString(format).replace("%@", cloudServiceName);
    return d;
  }
  // A folder of one character is "/" for a file in the root, which has no folder name to show, or
  // "." for a bare file name. Both take the volume's name. "/home/docs/a.zip" gives "docs" and so
  // "In docs".
  const QString folder = QFileInfo(path).path();
  QString place = folder.size() == 1 ? volumeNameForPath(path).value_or(QString("/")) : QFileInfo(folder).fileName();
  d.place = TextUtilities::hyperlinkedAttributedStringForString(QString(format).replace("%@", place), format,
                                                                QUrl::fromLocalFile(path).toString());
  if (auto origin = FileMetadata::metadataAttributedStringForPath(path)) d.origin = *origin;
  return d;
}

std::optional<ArchiveDescription> archiveDescription(const QXZipArchive* archive) {
  if (!archive) return std::nullopt;
  // The cloud registry names a cloud archive's service; until it exists the archive says "Cloud".
  return archiveDescriptionForPath(archive->archiveName(), archive->isCloudFile ? QString("Cloud") : QString());
}

QString ArchiveDescription::toHtml(double lineHeight, double minimumHeight) const {
  QString body = place.toHtml();
  int lines = 1;
  if (origin) {
    body += "<br>" + origin->toHtml();
    ++lines;
  }
  QString breaks;
  // With a line height of 17 and a minimum of 45, a lone place line gets two breaks (17, 34, 51)
  // and a place with an origin gets one. A line height of zero or less must skip the loop, since
  // the height would never grow to the minimum.
  while (lineHeight > 0 && lines * lineHeight < minimumHeight) {
    breaks += "<br>";
    ++lines;
  }
  return breaks + body;
}

namespace {

AttributedText elidedLine(AttributedText line, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(line.text) <= width) return line;
  const bool linked = line.linkLength > 0;
  const qsizetype from = linked ? line.linkStart : 0;
  const qsizetype length = linked ? line.linkLength : line.text.size();
  const QString before = line.text.left(from), part = line.text.mid(from, length), after = line.text.mid(from + length);
  // The parts measured apart can come out a pixel wider together, so the room shrinks until the whole fits;
  // at least the ellipsis stays, so a link stays something to click.
  QString shown;
  // Text around the link is never cut, so its width comes off the room first. If that text alone
  // is wider than the line, room starts negative, the link becomes a lone ellipsis and the result
  // stays wider than `width`.
  for (int room = width - metrics.horizontalAdvance(before + after);; --room) {
    shown = room > 0 ? metrics.elidedText(part, Qt::ElideMiddle, room) : QString();
    if (shown.isEmpty()) shown = QString(QChar(0x2026));
    if (shown.size() == 1 || metrics.horizontalAdvance(before + shown + after) <= width) break;
  }
  line.text = before + shown + after;
  // linkStart still holds because the text before the link is unchanged; only the length must
  // follow the shortened part.
  if (linked) line.linkLength = shown.size();
  return line;
}

}  // namespace

ArchiveDescription ArchiveDescription::elided(const QFontMetrics& metrics, int width) const {
  ArchiveDescription d = *this;
  d.place = elidedLine(place, metrics, width);
  if (origin) d.origin = elidedLine(*origin, metrics, width);
  return d;
}

QString archiveIconKindForPath(const QString& path) {
  QString kind = PathUtilities::standardArchiveExtensionForFilePath(path);
  // The test for a found index matters: for a five-character path such as "a1.gz", indexOf gives
  // -1 and size() - 6 is -1 too, so the comparison alone would call it a tar.gz.
  if (kind == "gz" && path.indexOf("tar.gz") >= 0 && path.indexOf("tar.gz") == path.size() - 6) kind = "tar-gz";
  return kind;
}

QString archiveIconResourceForPath(const QString& path) {
  return QString("file-512-%1.png").arg(archiveIconKindForPath(path));
}

std::optional<AttributedFilename> attributedFilename(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const QString last = value.toString().section('/', -1);
  const qsizetype dot = last.lastIndexOf('.');
  // A dot in first place belongs to the name, so ".zip" has no extension, like "README". Only the
  // last dot splits: "b.tar.gz" gives "b.tar" and ".gz".
  if (dot <= 0) return AttributedFilename{last, {}};
  return AttributedFilename{last.left(dot), last.mid(dot)};
}

bool isPartialIntegerStringValid(const QString& text, bool zeroValid) {
  if (text.isEmpty()) return true;
  qsizetype i = 0;
  if (text[0] == '+' || text[0] == '-') ++i;
  const qsizetype digitsFrom = i;
  while (i < text.size() && text[i].isDigit()) ++i;
  // A sign alone is refused, since at least one digit must follow it.
  bool ok = i > digitsFrom && i == text.size();
  // The value is compared rather than the text, so "000" and "-0" count as zero. toLongLong also
  // answers 0 on overflow, so with zeroValid false a number too long for 64 bits is refused as
  // well.
  if (ok && !zeroValid && text.mid(digitsFrom).toLongLong() == 0) ok = false;
  if (!ok) QApplication::beep();
  return ok;
}

void registerWindowValueTransformers() {
  using ValueTransformers::setValueTransformer;
  setValueTransformer("QXBytesToReadableString", [](const QVariant& v) { return bytesToReadableString(v, false, false, false); });
  setValueTransformer("QXBytesToReadableNumber", [](const QVariant& v) { return bytesToReadableString(v, false, true, false); });
  setValueTransformer("QXBytesToReadableUnit", [](const QVariant& v) { return bytesToReadableString(v, true, false, false); });
  setValueTransformer("QXBytesToReadableDetailedString",
                      [](const QVariant& v) { return bytesToReadableString(v, false, false, true); });
  setValueTransformer("QXArchiveDescription", [](const QVariant& v) -> QVariant {
    // A value that holds no QXZipArchive casts to null, which archiveDescription turns into
    // nothing and the transformer into an invalid QVariant.
    auto* archive = qobject_cast<QXZipArchive*>(v.value<QObject*>());
    auto d = archiveDescription(archive);
    return d ? QVariant(d->toHtml(17)) : QVariant();
  });
  setValueTransformer("QXArchiveIcon", [](const QVariant& v) -> QVariant {
    // The type is checked first because toString would turn a number into text and yield an icon
    // name for it.
    if (v.typeId() != QMetaType::QString) return {};
    return archiveIconResourceForPath(v.toString());
  });
  setValueTransformer("QXAttributedFilename", [](const QVariant& v) -> QVariant {
    auto f = attributedFilename(v);
    if (!f) return {};
    return QStringList{f->name, f->extension};
  });
}

}  // namespace quova

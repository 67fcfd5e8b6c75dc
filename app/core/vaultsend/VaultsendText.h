// The wizard's texts that follow from its files and choices: byte counts, the size line, the archive
// name proposed on Continue, the share name, the options' detail lines, the combined PDF's name and the
// line that names a picture step that failed.
#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <QString>
#include <QStringList>

namespace quova::VaultsendText {

// 1024 steps, "B" and "KB" as whole numbers, "MB" and up with one decimal: 1536 is "1 KB".
QString byteCount(qint64 bytes);
// "Total unzipped size: 1.5 MB(2 items)"; empty for no entries.
QString sizeLine(qint64 bytes, int count);
// The success page's line: "Shared size: 9 KB (75%reduction)"; the reduction truncated, 0 unless the
// archive is smaller than its files.
QString sharedSizeLine(qint64 compressed, qint64 uncompressed);
// The last path component without its last extension ("a.tar.gz" gives "a.tar", ".profile" stays).
QString stem(const QString& path);
// The name Continue proposes for the listed entries.
QString proposedName(const QStringList& entries);
// The name field's text with ".zip" unless it ends in exactly ".zip"; through the sharing service,
// "_yyyyMMdd HHmmss" goes before the extension.
QString shareName(const QString& field, bool timeStamped, const QDateTime& now);
// A typed file name with "/" and "\" made "-", so it names a file of the folder it is given to.
QString typedFileName(const QString& typed);
// The line for a step that failed: "Make photos smaller failed: WHY Left as they were: a.jpg, b.jpg."
// with the files named from the work folder on (at most ten, then how many more).
QString stepFailure(const QString& step, const QString& why, const QStringList& untouched, const QString& workFolder);
// The unchanged archive's target name for a share name: a .zipx archive stays .zipx.
QString unchangedArchiveName(const QString& shareName, const QString& entry);

// Image and PDF groups by extension, in the detail lines' order.
QString groupOfFile(const QString& path);  // "" for other files
bool isPdf(const QString& path);
enum class Detail { Watermark, Photos, Convert, Combine };
QString detailLine(Detail page, const QStringList& imageAndPdfFiles);

// "report.pdf" gives "report(2).pdf", "photo.JPG" "photo.pdf"; empty without files.
QString combineName(const QStringList& imageAndPdfFiles);
// A typed name gets ".pdf" unless it already ends so (any case).
QString combineNameWithExtension(const QString& typed);

// Today at 23:59 plus the days.
QDateTime expiryDate(const QDateTime& now, int days);
// 1826 days or more become 1825.
QString clampedDays(const QString& typed);
QString deleteAfterTitle(int days);

}  // namespace quova::VaultsendText

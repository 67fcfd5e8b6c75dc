// The summary's pieces in their fixed order.
#include "core/backup/BackupReviewText.h"

#include <QFileInfo>

#include "core/backup/BackupWizardState.h"

namespace quova {
namespace {

// The file name's extension, as the summary tells files from folders.
bool hasExtension(const QString& path) { return !QFileInfo(path).suffix().isEmpty(); }

// Cuts the last suffix and its dot: "/B/Docs.zip" has 11 characters, less 3 and 1 leaves
// "/B/Docs". Only the file name is searched for a suffix, so a dot in a folder's name does no
// harm.
QString withoutExtension(const QString& path) {
  const QFileInfo fi(path);
  if (fi.suffix().isEmpty()) return path;
  return path.left(path.size() - fi.suffix().size() - 1);
}

// Without a slash the index is -1, so the cut starts at 0 and the whole text comes back.
QString lastComponent(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

// Gathers the text and its bold ranges together. Each range starts at the end of the text so far,
// so the ranges come out in rising order without overlap, which html() relies on.
class Builder {
 public:
  void heading(const QString& piece, int boldLength) {
    // The start has to be taken before the piece is added. The cap keeps a range within its own
    // piece, even if a label is shortened and its number is not.
    out.bold << qMakePair(int(out.text.size()), std::min(boldLength, int(piece.size())));
    out.text += piece;
  }
  void plain(const QString& piece) { out.text += piece; }
  BackupReviewText out;
};

}  // namespace

BackupReviewText BackupReviewText::compose(const BackupWizardState& s, const QString& sample, const BackupFilter& filter,
                                           bool filterEdited) {
  Builder b;
  if (s.inEditMode) b.heading(QString("Job file name: %1\n").arg(s.editFilePath), 14);
  b.heading(QString("Zip file name(sample): %1\n").arg(sample), 21);
  if (!s.needLogging) {
    // The number counts the bold characters from the start of the piece, here the 8 of "Logging:".
    // It has to follow when a label is reworded.
    b.heading("Logging: disable\n", 8);
  } else {
    b.heading(QString("Logging: enabled,%1,%2\n").arg(s.useSummaryLog ? "summary" : "full", s.appendLog ? "append" : "overwrite"), 8);
    // Follows the naming of the job's log: the sample "/B/Docs.zip" gives "Docs.log.txt".
    const QString logName = lastComponent(withoutExtension(sample)) + ".log.txt";
    switch (s.logType) {
      case 0: b.heading(QString("Log file name(sample): <Job Folder>%1\n").arg(logName), 21); break;
      case 1: b.heading(QString("Log file name(sample): %1\n").arg(withoutExtension(sample) + ".log.txt"), 21); break;
      case 2: {
        const QString folder = s.logPath == "\\" ? QStringLiteral("/") : s.logPath;
        b.heading(QString("Log file name(sample): %1\n").arg(folder.endsWith('/') ? folder + logName : folder + '/' + logName), 21);
        break;
      }
      default: break;
    }
  }
  b.heading(QString("Job Type: %1\n").arg(s.jobTypeDescription()), 9);
  b.heading(QString("Compression: %1\n").arg(s.compressionFormatString()), 12);
  const QString password = s.encryptionMode == 0 ? "None" : s.encryptionMode == 2 ? "Ask when job runs" : "Save with job";
  b.heading(QString("Password: %1\n").arg(password), 9);
  // The method is listed only for a password saved with the job; with mode 2 the summary says just
  // that it will be asked for.
  if (s.encryptionMode == 1) {
    const QString method = s.encryptionMethod == 2 ? "Zip 2.0 standard" : s.encryptionMethod == 1 ? "128-Bit AES" : "256-Bit AES";
    b.heading(QString(" Encryption method: %1\n").arg(method), 19);
  }
  if (s.needResize || s.needConvert || s.needWatermark) {
    b.heading("\nConversions:", 13);
    if (s.needResize) b.plain("\n  Reduce photos");
    if (s.needConvert) b.plain("\n  Convert photos");
    if (s.needWatermark) b.plain("\n  Watermark");
  }
  QStringList include = filter.include;
  if (!filterEdited) include.removeAll("*.*");
  // Patterns and source items share one count: two files and one pattern give 3.
  const QString inc = QString("\n\n%1 Included item(s) (+/- subfolders)\n").arg(s.files.size() + include.size());
  b.heading(inc, int(inc.size()));
  for (const QString& p : include) b.plain(QString(" +  %1\n").arg(p));
  // The sign is chosen from the name alone, without a look at the disk: an item with an extension
  // gets "-", one without gets "+".
  for (const QString& f : s.files) b.plain(QString(hasExtension(f) ? " -  %1\n" : " +  %1\n").arg(f));
  const QString exc = QString("\n\n%1 Excluded item(s) (+/- subfolders)\n").arg(filter.exclude.size());
  b.heading(exc, int(exc.size()));
  for (const QString& p : filter.exclude) b.plain(QString("+  %1\n").arg(p));
  if (filter.exclude.isEmpty()) b.plain(" (none)");
  return b.out;
}

QString BackupReviewText::html() const {
  QString out;
  int at = 0;
  for (const auto& [start, length] : bold) {
    // The ranges count characters of the plain text, so each slice is cut first and escaped after.
    // Escaping the whole text beforehand would shift them, as "<" grows to four characters. It
    // also keeps "<Job Folder>" readable and not taken for a tag.
    out += text.mid(at, start - at).toHtmlEscaped();
    out += "<b>" + text.mid(start, length).toHtmlEscaped() + "</b>";
    at = start + length;
  }
  out += text.mid(at).toHtmlEscaped();
  // Line breaks are replaced last, when the ranges are no longer needed. The pre-wrap style below
  // keeps the leading spaces that indent the items.
  out.replace('\n', "<br>");
  return "<p style=\"white-space: pre-wrap\">" + out + "</p>";
}

}  // namespace quova

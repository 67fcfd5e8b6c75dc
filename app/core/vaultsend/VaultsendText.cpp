// Byte counts divide by 1024 while the value exceeds it, so exactly 1024 bytes still reads in bytes.
#include "core/vaultsend/VaultsendText.h"

#include <QFileInfo>

namespace quova::VaultsendText {

// Builds the wizard's strings and names from the arguments alone, keeping no state, so the
// functions can be called in any order. Most of the naming rests on stem and extensionOf, which
// split at the last dot unless it is the first character; the two have to agree on that rule. A
// typed name passes through typedFileName, then shareName, and for an archive sent as it is
// through unchangedArchiveName.
QString byteCount(qint64 bytes) {
  static const char* units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB", "NB", "DB"};
  double value = double(bytes);
  int unit = 0;
  // The second test stops at the last unit, so the index stays inside the table. 1048576 bytes
  // divide once to exactly 1024, which is not above the limit, and read "1024 KB".
  while (value > 1024 && unit + 1 < int(std::size(units))) {
    value /= 1024;
    ++unit;
  }
  if (unit < 2) return QString("%1 %2").arg(qint64(value)).arg(units[unit]);
  return QString::asprintf("%.1f %s", value, units[unit]);
}

QString sizeLine(qint64 bytes, int count) {
  if (count <= 0) return {};
  return QString(count == 1 ? "Total unzipped size: %1(%2 item)" : "Total unzipped size: %1(%2 items)")
      .arg(byteCount(bytes))
      .arg(count);
}

QString sharedSizeLine(qint64 compressed, qint64 uncompressed) {
  int reduction = 0;
  // The comparison also guards the division: with sizes that are not negative, a larger
  // uncompressed size cannot be 0. For 335 of 1000 bytes the result is 66.5, cut to 66.
  if (uncompressed > compressed) reduction = int(double(uncompressed - compressed) * 100.0 / double(uncompressed));
  return QString("Shared size: %1 (%2%reduction)").arg(byteCount(compressed)).arg(reduction);
}

QString stem(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const int dot = name.lastIndexOf('.');
  return dot > 0 ? name.left(dot) : name;
}

// The part after the last dot in its original case, so callers choose how to compare. ".profile"
// and "notes." both give an empty string.
static QString extensionOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const int dot = name.lastIndexOf('.');
  return dot > 0 ? name.mid(dot + 1) : QString();
}

QString typedFileName(const QString& typed) {
  QString name = typed;
  name.replace('/', '-');
  name.replace('\\', '-');
  return name;
}

QString stepFailure(const QString& step, const QString& why, const QStringList& untouched, const QString& workFolder) {
  // Both values go in with one arg call, so a percent sign followed by a digit in the reason is
  // not taken for a place marker.
  QString line = QString("%1 failed: %2").arg(step, why.isEmpty() ? QString("it did not complete.") : why);
  if (!line.endsWith('.')) line += '.';
  if (untouched.isEmpty()) return line;
  QStringList names;
  for (const QString& f : untouched) {
    if (names.size() == 10) break;
    // A file in the work folder keeps its subfolder: "/w/Trip/a.jpg" with work folder "/w" is
    // listed as "Trip/a.jpg". With twelve files, ten are named and " and 2 more" follows.
    names << (f.startsWith(workFolder + "/") ? f.mid(workFolder.size() + 1) : QFileInfo(f).fileName());
  }
  QString list = names.join(", ");
  if (untouched.size() > names.size()) list += QString(" and %1 more").arg(untouched.size() - names.size());
  return line + " Left as they were: " + list + ".";
}

// Several entries take the name of the first. Only a lone zipx keeps its extension; everything
// else is proposed as ".zip".
QString proposedName(const QStringList& entries) {
  if (entries.isEmpty()) return {};
  if (entries.size() == 1 && extensionOf(entries[0]).compare("zipx", Qt::CaseInsensitive) == 0)
    return stem(entries[0]) + ".zipx";
  return stem(entries[0]) + ".zip";
}

QString shareName(const QString& field, bool timeStamped, const QDateTime& now) {
  QString name = field;
  // The comparison minds case, so "A.ZIP" becomes "A.ZIP.zip". After this line the name ends in
  // the four characters ".zip", which the cut below relies on.
  if (extensionOf(name) != "zip") name += ".zip";
  if (!timeStamped) return name;
  return name.left(name.size() - 4) + now.toString("_yyyyMMdd HHmmss") + ".zip";
}

QString unchangedArchiveName(const QString& shareName, const QString& entry) {
  const QString name = QFileInfo(shareName).fileName();
  if (extensionOf(entry).compare("zipx", Qt::CaseInsensitive) != 0) return name;
  const int dot = name.lastIndexOf('.');
  QString base = dot > 0 ? name.left(dot) : name;
  // shareName turns "a.zipx" into "a.zipx.zip"; with the last extension cut the base already ends
  // in ".zipx" and must not get it twice.
  if (!base.endsWith(".zipx")) base += ".zipx";
  return base;
}

// The names returned here must match those in detailLine's order table, or files of a group would
// not be counted. "TIFF" and "TIF" are separate groups.
QString groupOfFile(const QString& path) {
  const QString e = extensionOf(path).toLower();
  if (e == "bmp") return "BMP";
  if (e == "jpg" || e == "jpeg" || e == "jpeg2000") return "JPG";
  if (e == "png") return "PNG";
  if (e == "tiff") return "TIFF";
  if (e == "tif") return "TIF";
  if (e == "gif") return "GIF";
  if (e == "pdf") return "PDF";
  return {};
}

bool isPdf(const QString& path) { return extensionOf(path).compare("pdf", Qt::CaseInsensitive) == 0; }

QString detailLine(Detail page, const QStringList& files) {
  struct Texts {
    const char* lead;
    bool withPdf;
    const char* one;
    const char* many;
  };
  // Indexed by the Detail value, so the rows must stay in the order of that enum.
  static const Texts texts[] = {
      {"Enable to watermark", true, " file.", " files."},
      {"Enable to reduce", false, " file to the selected size. Photos will retain the original aspect ratio.",
       " files to the selected size. Photos will retain the original aspect ratio."},
      {"Enable to convert", false, " file to PDF.", " files to PDF."},
      {"Enable to combine", true, " file into a new PDF.", " files into a new PDF."},
  };
  const Texts& t = texts[int(page)];
  static const char* order[] = {"BMP", "JPG", "GIF", "PNG", "TIFF", "TIF", "PDF"};
  QString line = t.lead;
  int counted = 0;
  for (const char* group : order) {
    if (!t.withPdf && QString(group) == "PDF") continue;
    int n = 0;
    for (const QString& f : files)
      if (groupOfFile(f) == group) ++n;
    if (n == 0) continue;
    line += QString(", %1 %2").arg(n).arg(group);
    counted += n;
  }
  // Each group is added with a leading comma, and the first one is taken out here. Two JPG and one
  // PNG on the convert page give "Enable to convert 2 JPG, 1 PNG files to PDF."
  const int lead = int(qstrlen(t.lead));
  if (line.size() > lead && line[lead] == ',') line.remove(lead, 1);
  return line + (counted == 1 ? t.one : t.many);
}

QString combineName(const QStringList& files) {
  if (files.isEmpty()) return {};
  // The "(2)" keeps the proposed name apart from that of the first source when that source is
  // itself a PDF.
  return stem(files[0]) + (isPdf(files[0]) ? "(2).pdf" : ".pdf");
}

QString combineNameWithExtension(const QString& typed) { return isPdf(typed) ? typed : typed + ".pdf"; }

QDateTime expiryDate(const QDateTime& now, int days) {
  // Days are added to the calendar date: 5 March at 10:00 with 7 days gives 12 March at 23:59, and
  // 0 days gives the end of today.
  return QDateTime(now.date(), QTime(23, 59, 0), now.timeZone()).addDays(days);
}

QString clampedDays(const QString& typed) {
  bool ok = false;
  const qint64 n = typed.toLongLong(&ok);
  // Only numbers from 1826 up are replaced; smaller ones and text that is not a number come back
  // as typed.
  return ok && n >= 1826 ? QString("1825") : typed;
}

QString deleteAfterTitle(int days) { return QString("Delete file from the cloud in %1 day(s)").arg(days); }

}  // namespace quova::VaultsendText

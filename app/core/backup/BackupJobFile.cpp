// The job file's reader and writer. The reader runs QXmlStreamReader over the bytes and handles each
// element start and each text run as the event-driven form does; the writer uses QXmlStreamWriter with
// auto-formatting (one element a line, indented by nesting).
#include "core/backup/BackupJobFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <climits>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "base/shell/QXLogger.h"
#include "core/backup/JobPasswordStore.h"
#include "platform/RegularFileReader.h"

namespace quova {
namespace {

// A job file is small; one far larger is not a job file.
constexpr qint64 kLimit = 16 << 20;

// A missing attribute comes back as an empty string, which integerValue turns into 0 and flagValue
// into false. An element that is present therefore overwrites each field it maps to, even for
// attributes it lacks, while an absent element leaves the defaults of BackupJobSettings standing.
QString attr(const QXmlStreamAttributes& a, const char* name) { return a.value(QLatin1String(name)).toString(); }
int intAttr(const QXmlStreamAttributes& a, const char* name) { return BackupJobFile::integerValue(attr(a, name)); }
bool flagAttr(const QXmlStreamAttributes& a, const char* name) { return BackupJobFile::flagValue(attr(a, name)); }

// Decodes bytes and gives nothing at all when they are not valid UTF-8, where a plain conversion
// would put replacement characters in their place. Stateless makes a sequence cut off at the end
// count as an error too, such as a lone 0xC3 as last byte.
std::optional<QString> strictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder's call operator returns a lazy proxy, and the conversion to QString is what runs
  // the decoding. With auto here, hasError() below would be asked before anything had been
  // decoded.
  QString text = decoder(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

QString flag(bool on) { return on ? "1" : "0"; }

// The numbers of a ","-separated list that lie within [low, high], in their order; the rest (an empty
// list's one empty text among them) is dropped.
QStringList numbersWithin(const QString& list, int low, int high) {
  QStringList out;
  for (const QString& t : list.split(',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    // Numbers are written back in plain form, so " 03" becomes "3". With the range 1 to 7, "1,
    // 9,x,3" gives "1" and "3": 9 is out of range and "x" fails to convert. Duplicates stay.
    if (ok && v >= low && v <= high) out << QString::number(v);
  }
  return out;
}

// QString::number ignores the user's locale, so the decimal point is always '.', and colorText can
// join its values with commas. Six decimals also hide float noise: a transparency of 0.3f comes
// out as "0.300000".
QString sixDecimals(double v) { return QString::number(v, 'f', 6); }

// "r,g,b,a" with six decimals each when the text holds four numbers; else the text as it is.
QString colorText(const QString& color) {
  // Empty parts are kept by this split, so "1,,0,1" counts four parts, fails at the empty one and
  // is returned unchanged. "1,0,0,0.5" becomes "1.000000,0.000000,0.000000,0.500000".
  const QStringList parts = color.split(',');
  if (parts.size() != 4) return color;
  QStringList out;
  for (const QString& p : parts) {
    bool ok = false;
    const double v = p.trimmed().toDouble(&ok);
    if (!ok) return color;
    out << sixDecimals(v);
  }
  return out.join(',');
}

// Takes the attributes of one element and notes its name for the text run that may follow.
// Elements such as "convert" and "resize" are read in two halves: the on/off attribute here, the
// option number in text().
void startElement(BackupJobReadResult& r, const QString& name, const QXmlStreamAttributes& a) {
  BackupJobSettings& j = r.settings;
  // Recorded for unknown and purely grouping elements as well. Otherwise the text of an unknown
  // element would be credited to the known one that started before it.
  r.startElement = name;
  if (name == "encryption") {
    j.encryptionMethod = intAttr(a, "encryptionMethod");
    j.encryptionMode = intAttr(a, "encryptionMode");
  } else if (name == "convert") {
    j.needConvertImage = flagAttr(a, "needConvert");
  } else if (name == "resize") {
    j.needResizePhotos = flagAttr(a, "needResize");
  } else if (name == "watermark") {
    j.needAddWatermark = flagAttr(a, "needWatermark");
    j.watermarkText = attr(a, "watermarkText");
    j.watermarkDirection = intAttr(a, "watermarkDirection");
    j.watermarkPlacement = intAttr(a, "watermarkPlacement");
    j.fontName = attr(a, "watermarkFontName");
    j.fontSize = attr(a, "watermarkFontSize");
    j.fontColor = attr(a, "watermarkFontColor");
    j.includeDate = flagAttr(a, "watermarkIncludeDate");
    j.includeTime = flagAttr(a, "watermarkIncludeTime");
    j.transparency = static_cast<float>(attr(a, "watermarkTransparency").toDouble());
  } else if (name == "subfolder") {
    j.needSubfolder = flagAttr(a, "needSubFolder");
  } else if (name == "schedule") {
    j.scheduleType = intAttr(a, "scheduleType");
    j.scheduleTimeIndex = intAttr(a, "scheduleTime");
    j.scheduleDailyInterval = intAttr(a, "scheduleDailyInterval");
    j.scheduleWeeklyInterval = intAttr(a, "scheduleWeeklyInterval");
    j.scheduleWeeklyWeekdays = numbersWithin(attr(a, "scheduleWeeklyWeekdays"), 1, 7);
    j.scheduleMonthlyUsingDay = flagAttr(a, "scheduleMonthlyType");
    j.scheduleMonthlyDay = intAttr(a, "scheduleMonthlyDay");
    j.scheduleMonthlyWeekday = intAttr(a, "scheduleMonthlyWeekDay");
    j.scheduleMonthlyWeekdaySpecific = intAttr(a, "scheduleMonthlyWeekDaySpecific");
    j.scheduleMonthlyMonths = numbersWithin(attr(a, "scheduleMonthlyMonths"), 1, 12);
    j.scheduleIdentifier = attr(a, "scheduleIdentifier");
  } else if (name == "saveCopyToCloud") {
    j.saveCopyToCloud = flagAttr(a, "saveCopyToCloudEnable");
    j.saveCopyToCloudName = attr(a, "saveCopyToCloudName");
    j.saveCopyToCloudIdentifier = attr(a, "saveCopyToCloudIdentifier");
    j.saveCopyToCloudEntryId = attr(a, "saveCopyToEntryId");
    j.saveCopyToCloudParentId = attr(a, "saveCopyToParentId");
    j.saveCopyToCloudDisplayPath = attr(a, "saveCopyToCloudDisplay");
    j.removeAfterUpload = flagAttr(a, "saveCopyToCloudRemove");
    j.overwrite = flagAttr(a, "saveCopyToCloudOverwrite");
  } else if (name == "cloudfiles") {
    // The check below asks whether the attributes are present, not whether they hold anything, so
    // an empty parent id passes. cloudIdentifier is optional and is left empty when missing.
    CloudFileRecord c{attr(a, "cloudFileId"), attr(a, "cloudFilePID"), attr(a, "cloudFileCloud"),
                      attr(a, "cloudIdentifier"), attr(a, "cloudFileDisplayName")};
    // A record without its id, cloud or display name cannot be found again: it is skipped.
    if (!a.hasAttribute("cloudFileId") || !a.hasAttribute("cloudFileCloud") || !a.hasAttribute("cloudFileDisplayName") ||
        !a.hasAttribute("cloudFilePID"))
      r.skipped << "cloud record " + c.displayName;
    else
      j.cloudFiles << c;
  } else if (name == "log") {
    j.logPath = attr(a, "logSavePath");
    j.needLogging = flagAttr(a, "needLog");
    j.useSummaryLog = flagAttr(a, "logUseSummary");
    j.appendLog = flagAttr(a, "logUseAppend");
    j.logType = intAttr(a, "logSaveStyle");
    j.showErrorInLogging = flagAttr(a, "showPrompt");
    j.logCloudEntryId = attr(a, "saveToEntryId");
    j.logCloudParentId = attr(a, "saveToParentId");
    j.logCloudName = attr(a, "saveToCloudName");
    j.logCloudIdentifier = attr(a, "saveToCloudIdentifier");
  } else if (name == "saveToCloud") {
    j.saveZipCloudName = attr(a, "saveToCloudName");
    j.saveZipCloudIdentifier = attr(a, "saveToCloudIdentifier");
    j.saveZipCloudEntryId = attr(a, "saveToEntryId");
    j.saveZipCloudParentId = attr(a, "saveToParentId");
    j.saveZipCloudDisplayPath = attr(a, "saveToCloudDisplay");
  }
}

void text(BackupJobReadResult& r, const QString& t) {
  // The element name is not cleared at an end tag. After "</zipPath>" the indentation of the next
  // line arrives while startElement is still "zipPath", and without this test it would replace the
  // path just read.
  if (t.contains('\n')) return;
  BackupJobSettings& j = r.settings;
  const QString& e = r.startElement;
  if (e == "item") {
    // Percent sequences are turned into raw bytes first and only then decoded as UTF-8, because
    // one character may span several of them: "%C3%BC" is a single letter. An item like "%FF" is
    // no UTF-8 and goes to the skipped list, while the rest of the job is still read.
    const std::optional<QString> item = strictUtf8(QByteArray::fromPercentEncoding(t.toUtf8()));
    if (!item) {
      r.skipped << "item " + t;
      return;
    }
    j.files << *item;
    // generate() prefers originFiles over files, so a job that is read and saved again writes the
    // items as they stood in the file.
    j.originFiles << *item;
  } else if (e == "encryption") {
    // Strict decoding: one character outside the base64 alphabet rejects the whole text. The
    // password then stays unset and passwordFromFile false, which lets parse() turn to the
    // password store.
    const auto decoded = QByteArray::fromBase64Encoding(t.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !t.isSimpleText()) return;
    if (const std::optional<QString> password = strictUtf8(*decoded)) {
      j.backupPassword = *password;
      r.passwordFromFile = true;
    }
  } else if (e == "zipPath") {
    j.zipPath = t;
  } else if (e == "zipName") {
    j.zipName = t;
  } else if (e == "compressionFormat") {
    j.compressionFormat = BackupJobFile::integerValue(t);
  } else if (e == "convert") {
    j.convertOption = BackupJobFile::integerValue(t);
  } else if (e == "resize") {
    j.resizeOption = BackupJobFile::integerValue(t);
  } else if (e == "subfolder") {
    j.subfolderOption = BackupJobFile::integerValue(t);
  } else if (e == "zipAppend") {
    j.zipAppendOption = BackupJobFile::integerValue(t);
  } else if (e == "progress") {
    // Only the exact text "YES" switches this on, unlike "email" below, which goes through
    // flagValue and also takes "1" or "true".
    j.showProgress = t == "YES";
  } else if (e == "includeFilter") {
    // An empty element produces no text run, so this line is not reached for it and the list keeps
    // the default from BackupJobSettings.
    j.includeArray = t.split(';');
  } else if (e == "excludeFilter") {
    j.excludeArray = t.split(';');
  } else if (e == "flags") {
    // Any other code leaves the default job type in place. The codes here must stay in step with
    // jobTypeCode, which writes them.
    if (t == "0001") j.jobType = BackupJobSettings::AddAndReplace;
    else if (t == "0008") j.jobType = BackupJobSettings::Update;
    else if (t == "0006") j.jobType = BackupJobSettings::Freshen;
  } else if (e == "email") {
    j.sendEmail = BackupJobFile::flagValue(t);
  }
}

}  // namespace

// Reads a leading integer the way C's atoi does: white space, one optional sign, then digits up to
// the first other character. "  -12abc" gives -12, and text without digits gives 0, so a caller
// cannot tell a bad number from a real zero.
int BackupJobFile::integerValue(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  qint64 v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // The cap is applied at each digit, so v * 10 stays far inside 64 bits however long the text
    // is. It lies above the int range on purpose, so that the clamp below still sees an overflow:
    // "99999999999" is held at 4294967296 and ends as INT_MAX, and with a minus sign as INT_MIN.
    v = std::min<qint64>(v * 10 + (text[i++].unicode() - '0'), qint64(1) << 32);
  }
  if (negative) v = -v;
  // Out of range saturates.
  return static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

// Decides by the first character left after white space, one sign and leading zeros. "YES",
// "true", "1", "-1" and "007" are true; "NO", "0", "00" and the empty text are false.
bool BackupJobFile::flagValue(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  const QChar c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Returns the first problem found, so the order of the tests decides which message the user sees.
// It looks at the texts only and never touches the disk: a folder that does not exist passes.
QString BackupJobFile::destinationProblem(const BackupJobSettings& job) {
  if (job.zipPath.isEmpty()) return "The job names no folder for its archive.";
  if (!QDir::isAbsolutePath(job.zipPath))
    return QString("The job's archive folder \"%1\" is not an absolute path.").arg(job.zipPath);
  if (job.zipName.isEmpty()) return "The job names no archive.";
  if (job.zipName.contains('/'))
    return QString("The job's archive name \"%1\" holds a path separator.").arg(job.zipName);
  // Neither name holds a slash, so both get through the test above, yet joined to the folder they
  // would mean the folder itself or its parent.
  if (job.zipName == "." || job.zipName == "..")
    return QString("The job's archive name \"%1\" is not a file name.").arg(job.zipName);
  for (const QChar c : job.zipName)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return "The job's archive name holds a control character.";
  // A log in a chosen folder of this machine goes into that folder too.
  if (job.needLogging && job.logType == 2 && (job.logCloudName.isEmpty() || job.logCloudName == "iCloud")) {
    // The condition above is the same one under which BackupJobLog::destination uses logPath, and
    // the two must change together. Log types 0 and 1 take their folder from the job file or the
    // archive, so logPath may be empty for them.
    if (job.logPath.isEmpty()) return "The job names no folder for its log.";
    if (!QDir::isAbsolutePath(job.logPath))
      return QString("The job's log folder \"%1\" is not an absolute path.").arg(job.logPath);
  }
  return {};
}

// Any value other than Update and Freshen is written as add and replace.
QString BackupJobFile::jobTypeCode(int jobType) {
  return jobType == BackupJobSettings::Update ? "0008" : jobType == BackupJobSettings::Freshen ? "0006" : "0001";
}

BackupJobReadResult BackupJobFile::read(const QString& path) {
  const RegularFileRead file = readRegularFile(path, kLimit);
  if (!file.ok()) {
    // The result carries default settings and the file reader's message. A file that can be read
    // but fails to parse also has isInvalid set, but its problem text stays empty.
    BackupJobReadResult r;
    r.isInvalid = true;
    r.problem = file.message;
    return r;
  }
  return parse(file.bytes, path);
}

BackupJobReadResult BackupJobFile::parseText(const QByteArray& bytes) {
  BackupJobReadResult r;
  QXmlStreamReader xml(bytes);
  bool first = true;
  // atEnd() also becomes true after a parse error, so malformed XML ends the loop. What was read
  // before the error remains in the settings, so callers must look at isInvalid before using them.
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const QString name = xml.name().toString();
      // Only the first element is tested. Another root ends the reading at once with default
      // settings, and startElement tells which root was found.
      if (first && name != "quovamacjob") {
        r.startElement = name;
        r.isInvalid = true;
        return r;
      }
      first = false;
      startElement(r, name, xml.attributes());
    } else if (token == QXmlStreamReader::Characters) {
      text(r, xml.text().toString());
    }
  }
  // "first" is still true when no element was seen at all.
  if (xml.hasError() || first) r.isInvalid = true;
  return r;
}

// The path is not opened here. It names the file in the log lines and is the key under which the
// job's password is stored.
BackupJobReadResult BackupJobFile::parse(const QByteArray& bytes, const QString& path) {
  BackupJobReadResult r = parseText(bytes);
  for (const QString& s : r.skipped) QXLog_(QString("Job file %1: skipped %2").arg(path, s));
  // A password carried by the file wins over the stored one. When the store has no entry,
  // backupPassword is left as it was, so a mode 1 job can come out of here without a password.
  if (!r.isInvalid && r.settings.encryptionMode == 1 && !r.passwordFromFile) {
    if (std::optional<QString> saved = JobPasswordStore::shared().lookup(path)) r.settings.backupPassword = *saved;
  }
  return r;
}

bool BackupJobFile::showsProgress(const QString& path) {
  const RegularFileRead file = readRegularFile(path, kLimit);
  if (!file.ok()) return false;
  const BackupJobReadResult r = parseText(file.bytes);
  return !r.isInvalid && r.settings.showProgress;
}

// The writer accepts attributes only between an element's start and its first text or child, so
// each block below writes all attributes before writeCharacters. Names and value forms must match
// what startElement() and text() read.
QByteArray BackupJobFile::generate(const BackupJobSettings& j) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  // Auto-formatting breaks lines between elements but not inside one that holds text, as in
  // <convert needConvert="1">2</convert>. The reader depends on this, since it drops text runs
  // with a line break.
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  w.writeStartDocument();
  w.writeStartElement("quovamacjob");
  w.writeAttribute("version", "1");
  w.writeAttribute("minmacosrun", "0");
  w.writeAttribute("minmacosedit", "0");
  w.writeStartElement("items");
  // Everything but unreserved characters and "/" is encoded, so "/a b" is written as "/a%20b". A
  // line break in a file name becomes "%0A" and so survives the reader's line break test. The
  // encoded text is pure ASCII, which makes fromLatin1 lossless.
  for (const QString& item : j.originFiles.isEmpty() ? j.files : j.originFiles)
    w.writeTextElement("item", QString::fromLatin1(QUrl::toPercentEncoding(item, "/")));
  w.writeEndElement();
  w.writeTextElement("zipPath", j.zipPath);
  w.writeTextElement("zipName", j.zipName);
  w.writeStartElement("options");
  w.writeTextElement("flags", jobTypeCode(j.jobType));
  w.writeStartElement("encryption");
  w.writeAttribute("encryptionMode", QString::number(j.encryptionMode));
  // In the other modes the attribute is left out, and the method is read back as 0.
  if (j.encryptionMode == 1) w.writeAttribute("encryptionMethod", QString::number(j.encryptionMethod));
  w.writeEndElement();
  w.writeTextElement("compressionFormat", QString::number(j.compressionFormat));
  w.writeTextElement("progress", j.showProgress ? "YES" : "NO");
  w.writeStartElement("convert");
  w.writeAttribute("needConvert", flag(j.needConvertImage));
  w.writeCharacters(QString::number(j.convertOption));
  w.writeEndElement();
  w.writeStartElement("watermark");
  w.writeAttribute("needWatermark", flag(j.needAddWatermark));
  w.writeAttribute("watermarkPlacement", QString::number(j.watermarkPlacement));
  w.writeAttribute("watermarkDirection", QString::number(j.watermarkDirection));
  w.writeAttribute("watermarkText", j.watermarkText);
  w.writeAttribute("watermarkFontName", j.fontName);
  w.writeAttribute("watermarkFontSize", j.fontSize);
  w.writeAttribute("watermarkFontColor", colorText(j.fontColor));
  w.writeAttribute("watermarkTransparency", sixDecimals(j.transparency));
  w.writeAttribute("watermarkIncludeDate", flag(j.includeDate));
  w.writeAttribute("watermarkIncludeTime", flag(j.includeTime));
  w.writeEndElement();
  w.writeStartElement("resize");
  w.writeAttribute("needResize", flag(j.needResizePhotos));
  w.writeCharacters(QString::number(j.resizeOption));
  w.writeEndElement();
  w.writeTextElement("zipAppend", QString::number(j.zipAppendOption));
  w.writeStartElement("subfolder");
  w.writeAttribute("needSubFolder", flag(j.needSubfolder));
  w.writeCharacters(QString::number(j.subfolderOption));
  w.writeEndElement();
  w.writeTextElement("includeFilter", j.includeArray.join(';'));
  w.writeTextElement("excludeFilter", j.excludeArray.join(';'));
  w.writeStartElement("schedule");
  w.writeAttribute("scheduleType", QString::number(j.scheduleType));
  w.writeAttribute("scheduleTime", QString::number(j.scheduleTimeIndex));
  w.writeAttribute("scheduleDailyInterval", QString::number(j.scheduleDailyInterval));
  w.writeAttribute("scheduleWeeklyInterval", QString::number(j.scheduleWeeklyInterval));
  w.writeAttribute("scheduleWeeklyWeekdays", j.scheduleWeeklyWeekdays.join(','));
  w.writeAttribute("scheduleMonthlyType", flag(j.scheduleMonthlyUsingDay));
  w.writeAttribute("scheduleMonthlyDay", QString::number(j.scheduleMonthlyDay));
  w.writeAttribute("scheduleMonthlyMonths", j.scheduleMonthlyMonths.join(','));
  w.writeAttribute("scheduleMonthlyWeekDay", QString::number(j.scheduleMonthlyWeekday));
  w.writeAttribute("scheduleMonthlyWeekDaySpecific", QString::number(j.scheduleMonthlyWeekdaySpecific));
  w.writeAttribute("scheduleIdentifier", j.scheduleIdentifier);
  w.writeEndElement();
  // Writes a cloud target's ids only when they are set. A parent id without an entry id is
  // dropped, so {"", "p"} writes nothing and {"e", ""} writes the entry alone. The reader sees a
  // missing id as an empty one.
  auto target = [&w](const char* entryKey, const char* parentKey, const QString& entry, const QString& parent) {
    if (!entry.isEmpty()) w.writeAttribute(entryKey, entry);
    if (!entry.isEmpty() && !parent.isEmpty()) w.writeAttribute(parentKey, parent);
  };
  w.writeStartElement("saveCopyToCloud");
  w.writeAttribute("saveCopyToCloudEnable", flag(j.saveCopyToCloud));
  w.writeAttribute("saveCopyToCloudRemove", flag(j.removeAfterUpload));
  w.writeAttribute("saveCopyToCloudOverwrite", flag(j.overwrite));
  w.writeAttribute("saveCopyToCloudName", j.saveCopyToCloudName);
  w.writeAttribute("saveCopyToCloudIdentifier", j.saveCopyToCloudIdentifier);
  target("saveCopyToEntryId", "saveCopyToParentId", j.saveCopyToCloudEntryId, j.saveCopyToCloudParentId);
  w.writeAttribute("saveCopyToCloudDisplay", j.saveCopyToCloudDisplayPath);
  w.writeEndElement();
  for (const CloudFileRecord& c : j.cloudFiles) {
    w.writeStartElement("cloudfiles");
    // All five attributes are written even when empty, because the reader skips a record that
    // lacks one of the four it requires.
    w.writeAttribute("cloudFileId", c.fileId);
    w.writeAttribute("cloudFilePID", c.parentId);
    w.writeAttribute("cloudFileCloud", c.cloud);
    w.writeAttribute("cloudIdentifier", c.identifier);
    w.writeAttribute("cloudFileDisplayName", c.displayName);
    w.writeEndElement();
  }
  w.writeStartElement("log");
  w.writeAttribute("needLog", flag(j.needLogging));
  w.writeAttribute("logUseSummary", flag(j.useSummaryLog));
  w.writeAttribute("logUseAppend", flag(j.appendLog));
  w.writeAttribute("logSaveStyle", QString::number(j.logType));
  w.writeAttribute("logSavePath", j.logPath);
  w.writeAttribute("showPrompt", flag(j.showErrorInLogging));
  // The "saveToCloud" element below uses these same attribute names for the archive's target. Only
  // the element name keeps the two apart when reading.
  w.writeAttribute("saveToCloudName", j.logCloudName);
  w.writeAttribute("saveToCloudIdentifier", j.logCloudIdentifier);
  target("saveToEntryId", "saveToParentId", j.logCloudEntryId, j.logCloudParentId);
  w.writeEndElement();
  w.writeTextElement("email", flag(j.sendEmail));
  w.writeStartElement("saveToCloud");
  w.writeAttribute("saveToCloudName", j.saveZipCloudName);
  w.writeAttribute("saveToCloudIdentifier", j.saveZipCloudIdentifier);
  target("saveToEntryId", "saveToParentId", j.saveZipCloudEntryId, j.saveZipCloudParentId);
  w.writeAttribute("saveToCloudDisplay", j.saveZipCloudDisplayPath);
  w.writeEndElement();
  w.writeEndElement();  // options
  w.writeEndElement();  // quovamacjob
  w.writeEndDocument();
  return out;
}

bool BackupJobFile::save(const QString& path, const BackupJobSettings& job, QString* error) {
  // The password is stored first: a file is written only once its password is kept, and when the
  // file cannot be written the job's earlier password comes back, so a failed save leaves both as
  // they were.
  JobPasswordStore& store = JobPasswordStore::shared();
  // A mode 1 job with an empty password leaves the store alone, so a password saved earlier for
  // this path stays there.
  const bool storing = job.encryptionMode == 1 && !job.backupPassword.isEmpty();
  const std::optional<QString> before = storing ? store.lookup(path) : std::nullopt;
  if (storing && !store.store(path, job.backupPassword)) {
    if (error) *error = "The password could not be saved with the job.";
    return false;
  }
  QSaveFile f(path);
  // QSaveFile writes to a temporary file, and commit() renames it over the target. If any of the
  // three steps fails, the old job file is still whole.
  if (!f.open(QIODevice::WriteOnly) || f.write(generate(job)) < 0 || !f.commit()) {
    if (error) *error = f.errorString();
    if (storing) {
      // An entry that existed before gets its old password back. Without one, the entry just made
      // is removed, so no password is left behind for a job that was not saved.
      if (before) store.store(path, *before);
      else store.remove(path);
    }
    return false;
  }
  // Done only after the commit: removed earlier, the password of the old job file would be lost if
  // the write then failed.
  if (job.encryptionMode != 1) store.remove(path);
  return true;
}

}  // namespace quova

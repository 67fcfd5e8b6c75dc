// Refreshing the desktop and MIME databases is best effort: a desktop without the tools still reads
// the files themselves.
#include "core/install/DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "base/shell/ShellSettings.h"
#include "base/shell/WorkspaceAdditions.h"
#include "platform/DesktopApplications.h"
#include "platform/MimeRegistry.h"
#include "platform/RegularFileReader.h"

namespace quova::DesktopIntegration {

namespace {

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
QString iconPath() { return dataHome() + "/icons/hicolor/scalable/apps/quova.svg"; }
QString mimePackagePath() { return dataHome() + "/mime/packages/quova.xml"; }

void refresh(const QString& tool, const QString& folder) {
  if (QStandardPaths::findExecutable(tool).isEmpty()) return;
  QProcess p;
  p.start(tool, {folder});
  p.waitForFinished(20000);
}

// A desktop entry's string value: backslashes and line breaks escaped.
QString entryString(QString text) {
  text.replace("\\", "\\\\");
  text.replace("\n", "\\n");
  text.replace("\r", "\\r");
  text.replace("\t", "\\t");
  return text;
}

// One argument of Exec: a path with spaces is quoted, with \ " ` $ escaped inside, and a % doubled so
// that it is no field code.
QString execArgument(const QString& path) {
  static const QString special = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool quote = false;
  for (QChar c : path) quote = quote || special.contains(c);
  QString out;
  for (QChar c : path) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  return entryString(quote ? "\"" + out + "\"" : out);
}

}  // namespace

// The same twenty, in the same order, as the file-types lists offer.
const QStringList& handledExtensions() { return WorkspaceAdditions::sampleExtensions(); }

// Only the archive and disk-image types the program reads: never a text or source type that shares
// one of the extensions.
QStringList handledMimeTypes() {
  QStringList types;
  for (const QString& ext : handledExtensions())
    for (const QString& t : MimeRegistry::archiveTypesForExtension(ext))
      if (!types.contains(t)) types << t;
  return types;
}

bool entryNamesCopy(const QString& appFolder) {
  const RegularFileRead entry = readRegularFile(WorkspaceAdditions::ownDesktopEntryPath(), 1 << 20);
  if (!entry.ok()) return false;
  const QString want = "TryExec=" + entryString(appFolder + "/bin/quova");
  for (const QByteArray& line : entry.bytes.split('\n'))
    if (QString::fromUtf8(line).trimmed() == want) return true;
  return false;
}

bool writeEntry(const QString& appFolder, QString* error) {
  const QString program = appFolder + "/bin/quova";
  QStringList types = handledMimeTypes();
  for (const QString& scheme : {ShellSettings::dropboxRedirectScheme(), ShellSettings::googleRedirectScheme()})
    if (!scheme.isEmpty()) types << "x-scheme-handler/" + scheme;
  QString text;
  text += "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=Quova\n";
  text += "GenericName=Archive Manager\n";
  text += "Comment=Create, open and extract archives\n";
  text += "Exec=" + execArgument(program) + " %U\n";
  text += "TryExec=" + entryString(program) + "\n";
  text += "Icon=quova\n";
  text += "Terminal=false\n";
  text += "Categories=Utility;Archiving;Compression;\n";
  text += "MimeType=" + types.join(';') + ";\n";
  const QString path = WorkspaceAdditions::ownDesktopEntryPath();
  QDir().mkpath(QFileInfo(path).path());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
    if (error != nullptr) *error = QString("Could not write %1: %2").arg(path, f.errorString());
    return false;
  }
  const QString icon = appFolder + "/share/quova/images/quova.svg";
  if (QFileInfo::exists(icon)) {
    QDir().mkpath(QFileInfo(iconPath()).path());
    QFile::remove(iconPath());
    QFile::copy(icon, iconPath());
  }
  refresh("update-desktop-database", QFileInfo(path).path());
  return true;
}

bool installMimePackage(const QString& appFolder) {
  const QString from = appFolder + "/share/quova/mime/quova.xml";
  QDir().mkpath(QFileInfo(mimePackagePath()).path());
  QFile::remove(mimePackagePath());
  if (!QFile::copy(from, mimePackagePath())) return false;
  refresh("update-mime-database", dataHome() + "/mime");
  return true;
}

void setDefaults() {
  for (const QString& ext : handledExtensions()) WorkspaceAdditions::setDefaultApplication("quova.desktop", ext);
}

void removeAll() {
  const QString entry = WorkspaceAdditions::ownDesktopEntryPath();
  const QString id = QFileInfo(entry).fileName();
  QFile::remove(entry);
  QFile::remove(iconPath());
  if (QFile::remove(mimePackagePath())) refresh("update-mime-database", dataHome() + "/mime");
  refresh("update-desktop-database", QFileInfo(entry).path());
  // mimeapps.list: our id leaves every list; a line left with no value goes.
  const QString list = DesktopApplications::userMimeAppsList();
  const RegularFileRead read = readRegularFile(list, 4 << 20);
  if (!read.ok()) return;  // a list that is not there, or cannot be read, is left as it is
  const QStringList lines = QString::fromUtf8(read.bytes).split('\n');
  QStringList out;
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf('=');
    if (eq < 0 || line.startsWith('[') || line.startsWith('#')) {
      out << line;
      continue;
    }
    QStringList values = line.mid(eq + 1).split(';', Qt::SkipEmptyParts);
    if (!values.removeAll(id)) {
      out << line;
      continue;
    }
    if (!values.isEmpty()) out << line.left(eq + 1) + values.join(';') + ";";
  }
  QSaveFile w(list);
  if (w.open(QIODevice::WriteOnly)) {
    w.write(out.join('\n').toUtf8());
    w.commit();
  }
}

}  // namespace quova::DesktopIntegration

// Paths inside an archive use "/" and folders end in it; the root's path is empty.
#include "core/documents/EntryNameRules.h"

#include <QCoreApplication>

#include "core/documents/QXZipFolder.h"

namespace quova::EntryNameRules {

namespace {
// Builds new entry paths and judges typed names by string work, reading nothing else but the
// parent folder's children. Rename and move both find the last component first and keep what
// follows it, so a folder's trailing "/" survives. renameSheetTarget yields a path without the
// entry's old extension, which withEntryExtension then puts back.
QString tr(const char* text) { return QCoreApplication::translate("EntryNameRules", text); }
// The range of the last component: start and length, a trailing "/" left out.
std::pair<qsizetype, qsizetype> lastComponentRange(const QString& path) {
  qsizetype end = path.size();
  if (end > 0 && path.at(end - 1) == '/') --end;
  const qsizetype slash = path.lastIndexOf('/', end - 1);
  // A path of "/" leaves end at 0, and lastIndexOf then searches from the last character and finds
  // that slash, which would make the length -1; hence the separate case. For "docs/pics/", end is
  // 9 and the slash is at 4, giving start 5 and length 4.
  const qsizetype start = end == 0 ? 0 : slash + 1;
  return {start, end - start};
}
}  // namespace

QString lastPathComponent(const QString& path) {
  const auto [start, length] = lastComponentRange(path);
  return path.mid(start, length);
}

QString getNewPath(const QString& path, const QString& name) {
  const QString last = lastPathComponent(path);
  if (last.isEmpty()) return name;
  // The last component closes the path but for an optional "/", so its last occurrence is the
  // component itself, even when a parent has the same name: "a/a/" with "b" gives "a/b/".
  const qsizetype at = path.lastIndexOf(last);
  QString out = path;
  out.replace(at, last.size(), name);
  return out;
}

QString extensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf('.');
  // Covers no dot (-1), a leading dot (".profile") and a closing dot ("a."); "a.tar.gz" gives
  // "gz".
  if (dot <= 0 || dot == name.size() - 1) return {};
  return name.mid(dot + 1);
}

QString nameWithoutExtension(const QString& name) {
  const QString ext = extensionOf(name);
  return ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1);
}

QString withEntryExtension(const QString& targetPath, const QString& entryFilename, bool folder) {
  const QString ext = extensionOf(entryFilename);
  QString base = targetPath;
  // The slash must go before the extension is added: "docs/art/" for the entry "pics.old" becomes
  // "docs/art.old/".
  if (folder && base.endsWith('/')) base.chop(1);
  if (!ext.isEmpty()) base += '.' + ext;
  return folder ? base + '/' : base;
}

bool isDotName(const QString& name) { return name == "." || name == ".."; }

QString typedName(const QString& typed) {
  QString out = typed;
  for (QChar& c : out)
    if (c == '/' || c == '\\') c = '-';
  return out;
}

QString renameFilePath(const QString& path, const QString& newName) { return getNewPath(path, newName); }

QString moveFilePath(const QString& path, const QString& movePath) {
  const QString last = lastPathComponent(path);
  // With no last component the whole path is appended. Otherwise "docs/a.txt" moved to "new/"
  // becomes "new/a.txt".
  const qsizetype at = last.isEmpty() ? 0 : path.lastIndexOf(last);
  return movePath + path.mid(at);
}

// The reason is written only on a refusal, so a caller reusing the string has to clear it first. A
// null parent skips the duplicate check.
bool isNewFolderNameValid(const QString& name, const QXZipFolder* parent, QString* reason) {
  if (!name.isEmpty()) {
    for (QChar c : name)
      if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') {
        if (reason) *reason = tr("The following characters are invalid: \\ / : * ?");
        return false;
      }
  }
  if (parent)
    for (const auto& child : parent->children())
      if (child->filename().compare(name, Qt::CaseInsensitive) == 0) {
        if (reason) *reason = tr("A file or folder with this name already exists.");
        return false;
      }
  return true;
}

bool addFolderFormIsValid(const QString& name, const QString& errorMessage) {
  if (name.size() > 255) return false;
  qsizetype first = 0, last = name.size();
  while (first < last && (name.at(first) == ' ' || name.at(first) == '\t')) ++first;
  while (last > first && (name.at(last - 1) == ' ' || name.at(last - 1) == '\t')) --last;
  // True for an empty name as well as for one of only blanks.
  if (first == last) return false;
  return errorMessage.isEmpty();
}

QString renameSheetTarget(const QString& entryPath, const QString& typed, const QString& oldName) {
  if (typed.isEmpty()) return {};
  if (!oldName.isEmpty()) {
    // An old name of "dir/a.zip" is compared as "a", so typing "a" reports nothing while typing
    // "a.zip" counts as a change.
    const QString base = nameWithoutExtension(oldName.mid(oldName.lastIndexOf('/') + 1));
    if (typed == base) return {};
  }
  if (entryPath.isEmpty()) return typed;
  return getNewPath(entryPath, typed);
}

}  // namespace quova::EntryNameRules

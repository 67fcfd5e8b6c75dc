// The entry's answers are read from its details each time (the name once, when it is set); the bundle
// rules work on the path alone.
#include "core/documents/QXZipEntry.h"

#include <QMimeDatabase>
#include <cstdlib>

#include "core/documents/DocumentStrings.h"
#include "core/documents/EntryTreeNotifier.h"
#include "core/documents/QXZipRootFolder.h"
#include "platform/MimeRegistry.h"

namespace quova {

namespace {
// The path's last component, its trailing "/"s left out; the path itself when it is one component.
QString lastComponent(const QString& path) {
  qsizetype end = path.size();
  while (end > 1 && path[end - 1] == u'/') --end;
  // The search runs on the part before the trailing "/"s, so a folder's own final "/" is not taken
  // for a separator: "a/b/" has end 3 and slash 1 and gives "b". With no "/" at all, slash is -1
  // and the slice starts at 0, so "docs/" gives "docs". "/" alone gives "".
  const auto slash = QStringView(path).first(end).lastIndexOf(u'/');
  if (slash < 0 && end == path.size()) return path;
  return path.sliced(slash + 1, end - slash - 1);
}
// The match is exact and in lower case: "App" is no bundle. hasBundleComponent in the loading code
// lists the same extensions and decides there whether ancestors are tested at all, so an extension
// added only here would go unnoticed during a load.
bool isBundleExtension(const QString& ext) {
  return ext == "app" || ext == "pages" || ext == "numbers" || ext == "key";
}
}  // namespace

QString extensionOfPath(const QString& path) {
  const QString name = lastComponent(path);
  const auto dot = name.lastIndexOf('.');
  // A leading dot starts a hidden name, not an extension: ".key" gives "", "backup.tar.gz" gives
  // "gz".
  return dot <= 0 ? QString() : name.mid(dot + 1);
}

bool pathIsBundle(const QString& path) { return isBundleExtension(extensionOfPath(path)); }

// "a/b/c.txt" gives "a/b/", "a/", "/". The path itself is left out, which is why a top-level
// "X.app/" is a bundle but not inside one.
QStringList ancestorsOfPath(const QString& path) {
  QStringList out;
  QString p = path;
  while (p.endsWith('/')) p.chop(1);
  // Stopping at slash 0 keeps a leading "/" from adding an empty component; "/" is appended once
  // after the loop, whatever the path.
  for (auto slash = p.lastIndexOf('/'); slash > 0; slash = p.lastIndexOf('/')) {
    p.truncate(slash);
    out << p + '/';
  }
  out << "/";
  return out;
}

QString bundleRootOfPath(const QString& path) {
  const QStringList ancestors = ancestorsOfPath(path);
  // The list runs nearest first, so walking it backwards finds the outermost bundle:
  // "X.app/Y.key/z" answers "X.app/", not "X.app/Y.key/".
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    if (*it != "/" && pathIsBundle(*it)) return *it;
  return {};
}

bool pathIsInBundle(const QString& path) { return !bundleRootOfPath(path).isEmpty(); }

QXZipEntry::QXZipEntry(std::unique_ptr<QvFileDetails> details)
    : details_(std::move(details)), imageUID_(QLatin1Char('-') + QString::number(std::rand())) {
  if (details_) path_ = QString::fromStdString(details_->filename());
}

QXZipEntry::QXZipEntry(std::unique_ptr<QvFileDetails> details, const QString& path)
    : details_(std::move(details)), path_(path), imageUID_(QLatin1Char('-') + QString::number(std::rand())) {}

QXZipEntry::~QXZipEntry() = default;

QString QXZipEntry::path() const { return path_; }

void QXZipEntry::setPath(const QString& path) {
  // An entry made without details gets them here, so fileDetails() is no longer null afterwards.
  // The name is then written to both the details and path_, which must stay equal because path()
  // reads only path_.
  if (!details_) details_ = QvFileDetails::fileDetails();
  details_->setFilename(path.toStdString());
  path_ = path;
}

QString QXZipEntry::filename() const {
  QString name = lastComponent(path());
  // This returns before the extension is cut, so "a:b.app" shows as "a/b.app".
  if (name.contains(':')) return name.replace(':', '/');
  const auto dot = name.lastIndexOf('.');
  if (dot > 0 && QStringView(name).sliced(dot + 1) == u"app") name.truncate(dot);  // an application bundle
  return name;
}

std::optional<QvDate> QXZipEntry::dateModified() const {
  return details_ ? details_->dateModified() : std::nullopt;
}
int64_t QXZipEntry::uncompressedBytes() const { return details_ ? details_->uncompressedSize() : 0; }
int64_t QXZipEntry::compressedBytes() const { return details_ ? details_->compressedSize() : 0; }

std::optional<QString> QXZipEntry::comment() const {
  if (!details_) return std::nullopt;
  const auto c = details_->comment();
  return c ? std::optional<QString>(QString::fromStdString(*c)) : std::nullopt;
}

QString QXZipEntry::fileType() const { return extensionOfPath(path()); }

QString QXZipEntry::parentPath() const {
  QString p = path();
  while (p.endsWith('/')) p.chop(1);
  // The trailing "/"s are gone by now, so a folder does not answer itself: "a/b/c/" gives "a/b/".
  const auto slash = p.lastIndexOf('/');
  return slash < 0 ? QString("/") : p.left(slash) + '/';
}

QString QXZipEntry::kind() const {
  if (isSymlink()) return localizedString("Alias");
  const QString ext = fileType();
  const QMimeType type = QMimeDatabase().mimeTypeForName(MimeRegistry::typeForExtension(ext));
  // The default type, application/octet-stream, says nothing about the content, so it falls
  // through to the extension in capitals.
  if (type.isValid() && !type.isDefault()) return type.comment();
  return ext.isEmpty() ? localizedString("Document") : ext.toUpper() + ' ' + localizedString("File");
}

QString QXZipEntry::fileTypeIconName() const {
  const QMimeType type = QMimeDatabase().mimeTypeForName(MimeRegistry::typeForExtension(fileType()));
  return type.isValid() ? type.iconName() : QString();
}

bool QXZipEntry::isAppBundle() const { return extensionOfPath(path()) == "app"; }
bool QXZipEntry::isiWorksBundle() const {
  const QString ext = extensionOfPath(path());
  return ext == "pages" || ext == "numbers" || ext == "key";
}
bool QXZipEntry::isInBundle() const { return pathIsInBundle(path()); }
bool QXZipEntry::isEncrypted() const { return details_ && details_->encrypted(); }
bool QXZipEntry::isSymlink() const { return details_ && details_->symlink(); }
int QXZipEntry::encryptionMethod() const { return details_ ? details_->encryptionMethod() : 0; }

QString QXZipEntry::lockImage() const {
  if (!isEncrypted()) return {};
  return isDecrypted() ? QString("icon-unlock-small-grey") : QString("icon-lock-small-grey.png");
}

// Climbs from the entry and prepends each position: the third child of the root's second folder
// gives {1, 2}. The root adds no index, having no parent.
QList<int> QXZipEntry::indexPath() const {
  QList<int> path;
  const QXZipEntry* entry = this;
  for (QXZipFolder* parent = entry->parent(); parent; parent = entry->parent()) {
    const int at = parent->indexOfChild(entry);
    // A parent that does not list the entry gives an empty path rather than a partial one.
    if (at < 0) return {};
    path.prepend(at);
    entry = parent;
  }
  return path;
}

// The locked pointer is released on return, so the raw pointer is good only while something else
// owns the folder.
QXZipFolder* QXZipEntry::parent() const { return parent_.lock().get(); }
void QXZipEntry::setParent(const std::shared_ptr<QXZipFolder>& parent) { parent_ = parent; }

QString QXZipEntry::password() const { return password_; }
void QXZipEntry::setPassword(const QString& password) { password_ = password; }

void QXZipEntry::setIsDecrypted(bool decrypted) {
  // Nothing changed, nothing announced: a reload sets every entry of a large tree again.
  if (decrypted_.load() == decrypted) return;
  // lockImage() is worked out from the flag, so both keys are announced, and the store must stay
  // between the two calls.
  announce({"isDecrypted", "lockImage"}, true);
  decrypted_.store(decrypted);
  announce({"isDecrypted", "lockImage"}, false);
}

// The fields compared must match those updateFromFileDetails copies: one copied there but not
// compared here would be skipped when it alone changed. An entry without details never matches.
bool QXZipEntry::hasSameDetails(const QvFileDetails& details) const {
  // The numbers first: the date and the comment are copies.
  return details_ && details_->uncompressedSize() == details.uncompressedSize() &&
         details_->compressedSize() == details.compressedSize() &&
         details_->encryptionMethod() == details.encryptionMethod() &&
         details_->dateModified() == details.dateModified() && details_->comment() == details.comment();
}

void QXZipEntry::updateFromFileDetails(const QvFileDetails& details) {
  if (hasSameDetails(details)) return;
  const QStringList keys{"uncompressedBytes", "compressedBytes", "isEncrypted", "lockImage"};
  announce(keys, true);
  if (!details_) details_ = QvFileDetails::fileDetails();
  details_->setDateModified(details.dateModified());
  details_->setUncompressedSize(details.uncompressedSize());
  details_->setCompressedSize(details.compressedSize());
  details_->setComment(details.comment());
  details_->setEncryptionMethod(details.encryptionMethod());
  announce(keys, false);
}

// The counterpart of the sums loadChildren adds to a folder's details: a folder holding 150 for
// members of 100 and 50 keeps 100 once the 50 is taken off. Folders above are not touched.
void QXZipEntry::subtractSizes(int64_t compressed, int64_t uncompressed) {
  if (!details_ || (compressed == 0 && uncompressed == 0)) return;
  const QStringList keys{"uncompressedBytes", "compressedBytes"};
  announce(keys, true);
  details_->setCompressedSize(details_->compressedSize() - compressed);
  details_->setUncompressedSize(details_->uncompressedSize() - uncompressed);
  announce(keys, false);
}

// Display names are compared, not paths, so 0 does not mean the same entry: "a/Mail" and
// "b/Mail.app/" compare equal.
int QXZipEntry::compare(const QXZipEntry& other) const { return filename().compare(other.filename()); }
int QXZipEntry::caseInsensitiveCompare(const QXZipEntry& other) const {
  return filename().compare(other.filename(), Qt::CaseInsensitive);
}

QXZipFolder* QXZipEntry::getRoot() const {
  const QXZipEntry* entry = this;
  while (QXZipFolder* parent = entry->parent()) entry = parent;
  // A file without a parent has no root and answers null; a folder without one answers itself.
  return entry->isFolder() ? static_cast<QXZipFolder*>(const_cast<QXZipEntry*>(entry)) : nullptr;
}

void QXZipEntry::announce(const QStringList& keys, bool before) const {
  // Entries not yet under a root folder, or already taken out, have no notifier, so their changes
  // go unannounced.
  auto* root = dynamic_cast<QXZipRootFolder*>(getRoot());
  if (!root) return;
  auto* self = const_cast<QXZipEntry*>(this);
  if (before)
    emit root->treeNotifier()->entryKeysAboutToChange(self, keys);
  else
    emit root->treeNotifier()->entryKeysChanged(self, keys);
}

}  // namespace quova

// Every attribute is one stat (statx for the birth time) or one MIME look-up at the time it is read; being a
// folder comes from the latest listing when there was one.
#include "core/filespane/QXFileNode.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>

#include "base/shell/PathUtilities.h"
#include "core/filespane/QXNodeFolder.h"
#include "platform/LocalFileUrl.h"
#include "platform/MimeRegistry.h"

namespace quova {

// Text is turned into bytes first, so both overloads build the node the same way. The node is
// handed out in a shared pointer, which indexPath relies on for shared_from_this.
FileNodePtr QXFileNode::make(const QString& path) { return make(LocalFileUrl::bytes(path)); }
FileNodePtr QXFileNode::make(const QByteArray& localPath) { return FileNodePtr(new QXFileNode(localPath)); }

QXFileNode::QXFileNode(const QByteArray& localPath) {
  // The URL is made from the path when asked for.
  setLocalPath(localPath);
  imageVersion_ = 1;
  imageUID_ = QString("-%1").arg(QRandomGenerator::global()->bounded(0x7fffffff));
}

QXFileNode::~QXFileNode() = default;

// Keeps the two forms of the path in step: local_ holds the bytes given to system calls, path_ the
// text used for names and extensions. One trailing slash is dropped, so "/a/b/" becomes "/a/b" and
// name() is not empty; the size test keeps "/" whole.
void QXFileNode::setLocalPath(const QByteArray& localPath) {
  local_ = localPath.size() > 1 && localPath.endsWith('/') ? localPath.chopped(1) : localPath;
  path_ = LocalFileUrl::text(local_);
}

QUrl QXFileNode::URL() const { return local_.isEmpty() ? QUrl() : LocalFileUrl::fromLocalPath(local_); }

void QXFileNode::setURL(const QUrl& url) { setLocalPath(LocalFileUrl::toLocalPath(url)); }

namespace {
// stat follows symbolic links, so a link to a folder counts as a folder and a dangling link fails.
bool statOf(const QByteArray& path, struct stat& st) { return ::stat(path.constData(), &st) == 0; }
}  // namespace

QString QXFileNode::name() const {
  // Without this case the part after the last slash would be an empty name for the root.
  if (path_ == "/") return QStringLiteral("/");
  const qsizetype slash = path_.lastIndexOf('/');
  return slash < 0 ? path_ : path_.mid(slash + 1);
}

bool QXFileNode::isDirectory() const {
  // A negative value means no listing has answered yet, and only then is the disk asked; a failed
  // stat counts as not a folder.
  if (listedAsDirectory_ >= 0) return listedAsDirectory_ == 1;
  struct stat st {};
  return statOf(local_, st) && S_ISDIR(st.st_mode);
}

bool QXFileNode::isPackagePath(const QString& path) {
  static const QStringList kinds = {"app", "pages", "numbers", "key", "rtfd", "bundle", "framework", "plugin"};
  const QString ext = QFileInfo(path).suffix();
  // The extension is compared first, case included, so the disk is read only for a path that could
  // be a package.
  return kinds.contains(ext) && QFileInfo(path).isDir();
}

bool QXFileNode::isPackage() const {
  static const QStringList kinds = {"app", "pages", "numbers", "key", "rtfd", "bundle", "framework", "plugin"};
  // Unlike isPackagePath, this goes through isDirectory and so can use the listing's answer
  // without a stat.
  return kinds.contains(QFileInfo(path_).suffix()) && isDirectory();
}
bool QXFileNode::isAppBundle() const { return QFileInfo(path_).suffix() == "app"; }

bool QXFileNode::isiWorksBundle() const {
  const QString ext = QFileInfo(path_).suffix();
  return ext == "pages" || ext == "numbers" || ext == "key";
}

bool QXFileNode::isInBundle() const { return PathUtilities::pathIsInBundle(path_); }

// A name that is not text is known by its extension alone: the text names another file, if any.
QString QXFileNode::fileType() const {
  return pathIsText() ? MimeRegistry::typeForFile(path_) : MimeRegistry::typeForExtension(QFileInfo(path_).suffix());
}

void QXFileNode::setListedAsDirectory(bool directory) {
  const int listed = directory ? 1 : 0;
  // The remembered kind is dropped only when the answer changes, for instance from unlisted to
  // folder; a repeated listing keeps it.
  if (listed != listedAsDirectory_) knownKind_.reset();
  listedAsDirectory_ = listed;
}

QString QXFileNode::documentKind() const { return documentKindOfPath(local_); }

QString QXFileNode::documentKindOfPath(const QByteArray& localPath) {
  static const QMimeDatabase db;
  struct stat st {};
  if (statOf(localPath, st) && S_ISDIR(st.st_mode)) return QObject::tr("Folder");
  const QString text = LocalFileUrl::text(localPath);
  // When the bytes are not text, the converted name cannot be relied on to open this file, so only
  // the extension is matched; otherwise the contents may be read too.
  if (!LocalFileUrl::isText(localPath)) return db.mimeTypeForFile(text, QMimeDatabase::MatchExtension).comment();
  return db.mimeTypeForFile(text).comment();
}

QDateTime QXFileNode::creationDate() const {
  struct statx sx{};
  // statx can succeed on a file system that has no birth time, so the returned mask is checked as
  // well; either failure gives a null date.
  if (::statx(AT_FDCWD, local_.constData(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME)) return {};
  return QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000);
}

QDateTime QXFileNode::modificationDate() const {
  struct stat st {};
  if (!statOf(local_, st)) return {};
  // Whole seconds and nanoseconds are joined as milliseconds: 1700 s and 250000000 ns give
  // 1700250.
  return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

qint64 QXFileNode::size() const {
  struct stat st {};
  // -1 stands for both a folder and a failed stat, which keeps them apart from an empty file's 0.
  if (!statOf(local_, st) || S_ISDIR(st.st_mode)) return -1;
  return qint64(st.st_size);
}

QString QXFileNode::formattedFileSize() const {
  // The -1 from size() is raised to 0, so folders, unreadable files and empty files all show "--".
  const qint64 s = std::max<qint64>(size(), 0);
  if (s == 0) return QStringLiteral("--");
  // The file count style: decimal units.
  return QLocale().formattedDataSize(s, 0, QLocale::DataSizeSIFormat);
}

// The link to the parent is weak, so a child does not keep its folder alive and this is null once
// the folder is gone.
NodePtr QXFileNode::parentNode() const { return parent_.lock(); }

// Climbs from this node to the top, putting each position in front. The first child of the top
// folder's third child gives 2, 0. A node without a parent gives an empty path, the same result as
// a failed search.
QList<int> QXFileNode::indexPath() const {
  QList<int> path;
  std::shared_ptr<const QXFileNode> node = std::static_pointer_cast<const QXFileNode>(shared_from_this());
  while (auto p = node->parent()) {
    // The folder's last listing (the models keep it fresh); a folder not listed yet is listed now.
    NodeList cached = p->cachedChildren();
    // An empty cache is taken as not listed yet. If the fresh listing fails too, index stays -1
    // and the search ends below.
    const std::optional<NodeList> siblings = cached.isEmpty() ? p->children() : std::optional<NodeList>(cached);
    int index = -1;
    if (siblings)
      for (qsizetype i = 0; i < siblings->size(); ++i)
        if ((*siblings)[i].get() == node.get()) {
          index = int(i);
          break;
        }
    if (index < 0) return {};  // gone from its folder
    path.prepend(index);
    node = p;
  }
  return path;
}

bool QXFileNode::hasPreviewExtension(const QString& path) {
  static const QStringList kinds = {"bmp", "jpg", "png", "tiff", "jpeg2000", "gif", "pdf"};
  // The suffix is lowered before the look-up, so "scan.PDF" matches; the contents are not looked
  // at.
  return kinds.contains(QFileInfo(path).suffix().toLower());
}

}  // namespace quova

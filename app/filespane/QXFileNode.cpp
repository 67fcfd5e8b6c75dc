// Every attribute is one stat (statx for the birth time) or one MIME look-up at the time it is read; being a
// folder comes from the latest listing when there was one.
#include "filespane/QXFileNode.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>

#include "filespane/QXNodeFolder.h"
#include "platform/MimeRegistry.h"
#include "shell/PathUtilities.h"

namespace quova {

// Describes one local path, asking the disk or the MIME database when an attribute is read, so two
// reads can differ. The exception is isDirectory(), which prefers what a listing recorded through
// setListedAsDirectory(). Nodes have to be owned by a shared pointer, as make() arranges, because
// indexPath() calls shared_from_this(). That method also ties a node to its parent, finding its
// place among the parent's children at each level.
FileNodePtr QXFileNode::make(const QString& path) { return FileNodePtr(new QXFileNode(path)); }

// One closing slash is dropped so that name() finds a last component: /home/x/ is kept as /home/x,
// while "/" stays.
QXFileNode::QXFileNode(const QString& path) {
  // The URL is made from the path when asked for.
  path_ = path.size() > 1 && path.endsWith('/') ? path.chopped(1) : path;
  imageVersion_ = 1;
  // The ID comes from a random number and not from the path, so two nodes for one path will hardly
  // share it.
  imageUID_ = QString("-%1").arg(QRandomGenerator::global()->bounded(0x7fffffff));
}

QXFileNode::~QXFileNode() = default;

QString QXFileNode::name() const {
  // The part after the last slash would be empty for the root.
  if (path_ == "/") return QStringLiteral("/");
  const qsizetype slash = path_.lastIndexOf('/');
  return slash < 0 ? path_ : path_.mid(slash + 1);
}

bool QXFileNode::isDirectory() const {
  // A negative value means that no listing has spoken yet, and the disk is asked.
  return listedAsDirectory_ >= 0 ? listedAsDirectory_ == 1 : QFileInfo(path_).isDir();
}

bool QXFileNode::isPackagePath(const QString& path) {
  static const QStringList kinds = {"app", "pages", "numbers", "key", "rtfd", "bundle", "framework", "plugin"};
  const QString ext = QFileInfo(path).suffix();
  // The disk is asked only when the suffix matches, and a plain file called x.key is no package.
  // The comparison is case-sensitive.
  return kinds.contains(ext) && QFileInfo(path).isDir();
}

bool QXFileNode::isPackage() const { return isPackagePath(path_); }
bool QXFileNode::isAppBundle() const { return QFileInfo(path_).suffix() == "app"; }

bool QXFileNode::isiWorksBundle() const {
  const QString ext = QFileInfo(path_).suffix();
  return ext == "pages" || ext == "numbers" || ext == "key";
}

bool QXFileNode::isInBundle() const { return PathUtilities::pathIsInBundle(path_); }

QString QXFileNode::fileType() const { return MimeRegistry::typeForFile(path_); }

void QXFileNode::setListedAsDirectory(bool directory) {
  const int listed = directory ? 1 : 0;
  // knownKind_ is dropped only when the answer changes; repeated listings with the same answer
  // keep it.
  if (listed != listedAsDirectory_) knownKind_.reset();
  listedAsDirectory_ = listed;
}

QString QXFileNode::documentKind() const { return documentKindOfPath(path_); }

QString QXFileNode::documentKindOfPath(const QString& path) {
  static const QMimeDatabase db;
  if (QFileInfo(path).isDir()) return QObject::tr("Folder");
  return db.mimeTypeForFile(path).comment();
}

QDateTime QXFileNode::creationDate() const {
  struct statx sx{};
  const QByteArray local = QFile::encodeName(path_);
  // statx() can succeed on a file system that keeps no birth time, so the returned mask is tested
  // too. Both cases give an invalid date.
  if (::statx(AT_FDCWD, local.constData(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME)) return {};
  // Milliseconds from both parts: 5 s and 250000000 ns give 5250.
  return QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000);
}

QDateTime QXFileNode::modificationDate() const {
  const QFileInfo fi(path_);
  return fi.exists() ? fi.lastModified() : QDateTime();
}

qint64 QXFileNode::size() const {
  const QFileInfo fi(path_);
  // -1 stands for no size; packages pass this test but get -1 on the next line as folders.
  if (!fi.exists() || (fi.isDir() && !isPackage())) return -1;
  return fi.isDir() ? -1 : fi.size();
}

QString QXFileNode::formattedFileSize() const {
  // The -1 of size() becomes 0 here, so folders, missing items and empty files all show "--".
  const qint64 s = std::max<qint64>(size(), 0);
  if (s == 0) return QStringLiteral("--");
  // The file count style: decimal units.
  return QLocale().formattedDataSize(s, 0, QLocale::DataSizeSIFormat);
}

NodePtr QXFileNode::parentNode() const { return parent_.lock(); }

// Climbs to the root and prepends each position, so the list reads from the root down: the third
// entry of the root's second folder is {1, 2}. A node without a parent gives an empty list.
QList<int> QXFileNode::indexPath() const {
  QList<int> path;
  std::shared_ptr<const QXFileNode> node = std::static_pointer_cast<const QXFileNode>(shared_from_this());
  while (auto p = node->parent()) {
    // The folder's last listing (the models keep it fresh); a folder not listed yet is listed now.
    NodeList cached = p->cachedChildren();
    // An empty cache may mean an empty folder or one not yet listed, so it is listed again.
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
  return kinds.contains(QFileInfo(path).suffix().toLower());
}

}  // namespace quova

// The base of every item the files pane shows: a local file or folder, or a cloud item. It stores the
// URL, the preview and drag images and the image identifier and version the views watch; the kinds
// compute the rest. Nodes are shared (NodePtr); a folder holds its children, a child its parent weakly.
// The signals stand where observers watch a key: childrenChanged for "children", subFilesChanged for
// the flat list, imageChanged for "imageVersion" and "previewImage". Nodes live on the main thread.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/cloud/QXPickerItem.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"

namespace quova {

class QXBaseNode;
using NodePtr = std::shared_ptr<QXBaseNode>;
using NodeList = QList<NodePtr>;

class QXBaseNode : public QObject, public std::enable_shared_from_this<QXBaseNode> {
  Q_OBJECT
 public:
  ~QXBaseNode() override;

  virtual QUrl URL() const { return url_.isEmpty() && !path_.isEmpty() ? QUrl::fromLocalFile(path_) : url_; }
  virtual void setURL(const QUrl& url);
  // The path as text; for a local name that is not valid text only for showing (see localPath).
  virtual QString path() const { return path_; }
  // A local item's path as the file system has it, every byte of its names; what actions on the item
  // use (a cloud item: its path's text).
  virtual QByteArray localPath() const { return path().toUtf8(); }
  // Whether path() names the item exactly, so that calls taking text reach it (false for a local name
  // that is not valid text).
  bool pathIsText() const { return path().toUtf8() == localPath(); }

  virtual QString name() const = 0;
  virtual bool isFolder() const { return false; }
  virtual bool isLeaf() const { return !isFolder(); }
  virtual bool isBundle() const { return false; }
  virtual bool isPackage() const { return false; }
  // A local node's type (a MIME name); a cloud item's extension in lower case.
  virtual QString fileType() const { return {}; }
  virtual QString documentKind() const { return {}; }
  virtual QDateTime modificationDate() const { return {}; }
  virtual QString formattedFileSize() const { return QStringLiteral("--"); }
  virtual qint64 size() const { return -1; }

  // The node it is listed under (a local parent, a cloud item's old parent); null for a root.
  virtual NodePtr parentNode() const { return {}; }
  // The children as listed now; nothing for a leaf, an unreadable folder or a cloud folder whose
  // listing has not come yet.
  virtual std::optional<NodeList> children() { return std::nullopt; }
  // Whether the children can be read (a local folder always: an unreadable one lists as empty), without
  // reading them.
  virtual bool canReadChildren() { return children().has_value(); }
  // Whether children() answers without starting a listing (a cloud folder: once its listing has come,
  // even empty).
  virtual bool hasLoadedChildren() const { return true; }
  // Replaces the children (nothing: they are read again at the next children()); tells observers.
  virtual void setChildren(std::optional<NodeList> children) { (void)children; emit childrenChanged(); }
  // The positions from the root down to this node in each ancestor's children; empty for a root.
  virtual QList<int> indexPath() const { return {}; }
  // A root's flat list of every file found below it, in the order found (none for other nodes).
  virtual NodeList subFilesOfChildren() const { return {}; }

  // Cloud items answer these.
  virtual bool isCloudItem() const { return false; }
  virtual bool isLogin() const { return true; }
  // The class name of a cloud root's service ("LocalFolderService").
  virtual QString cloudServiceClassName() const { return {}; }
  // A cloud item's entry identifier ("" for a root and for local nodes).
  virtual QString cloudEntryId() const { return {}; }
  // A cloud item's path in its account, the names from below the root down ("Reports/q3.zip"); "" for
  // a root and for local nodes.
  QString cloudPath() const;
  // What the deletion schedule knows the node by: a local node's path; a cloud item's account and
  // path (none here: the cloud kinds answer it).
  virtual DeletionNode deletionNode() const;
  // The cloud item the node stands for (none for local files).
  virtual std::optional<PickerItemRef> cloudPickerItem() const { return std::nullopt; }
  // Reads the children again; `done` runs on the main thread with this node once they are there.
  virtual void reloadChildren(std::function<void(NodePtr)> done);
  // A cloud item's own rename and delete: `done` gets 0 and "" on success, else the code and the reason
  // (the picker item's codes: 2001 name taken, 2002 invalid name). Local nodes answer that there is none.
  virtual void rename(const QString& name, std::function<void(long code, QString error)> done);
  virtual void remove(std::function<void(long code, QString error)> done);
  // A cloud item's share link; a local node answers nothing.
  virtual void getLink(std::function<void(QString link)> done) { (void)done; }

  QImage previewImage() const { return previewImage_; }
  void setPreviewImage(const QImage& image);
  QImage dragImage() const { return dragImage_; }
  void setDragImage(const QImage& image) { dragImage_ = image; }
  quint64 imageVersion() const { return imageVersion_; }
  void setImageVersion(quint64 v);
  // One more image version, so the views read the image again.
  void bumpImageVersion() { setImageVersion(imageVersion_ + 1); }
  QString imageUID() const { return imageUID_; }
  void setImageUID(const QString& uid) { imageUID_ = uid; }

 signals:
  void childrenChanged();
  void subFilesChanged();
  void imageChanged();

 protected:
  QXBaseNode() = default;
  QUrl url_;
  QString path_;
  QImage previewImage_, dragImage_;
  quint64 imageVersion_ = 1;
  QString imageUID_;
};

}  // namespace quova

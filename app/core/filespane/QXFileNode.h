// A local file or folder at a path. Its attributes are read from the disk whenever they are asked for,
// but for whether it is a folder, which its folder's latest listing tells (so that views laying out
// 100,000 rows make no stat on the main thread); it keeps only that, its path's bytes (the text is for
// showing: a name need not be valid UTF-8), its parent, its image identifier and version and the images
// made of it. Two file nodes are the same item when their paths' bytes are. Packages are folders ending
// in app, pages, numbers, key, rtfd, bundle, framework or plugin; bundles those ending in app, pages,
// numbers or key.
#pragma once

#include "core/filespane/FolderListing.h"
#include "core/filespane/QXBaseNode.h"

namespace quova {

class QXNodeFolder;

class QXFileNode : public QXBaseNode {
  Q_OBJECT
 public:
  static std::shared_ptr<QXFileNode> make(const QString& path);
  static std::shared_ptr<QXFileNode> make(const QByteArray& localPath);
  ~QXFileNode() override;

  QByteArray localPath() const override { return local_; }
  // The exact file URL of the path's bytes.
  QUrl URL() const override;
  void setURL(const QUrl& url) override;
  void setLocalPath(const QByteArray& localPath);

  QString name() const override;
  bool isDirectory() const;
  // What the folder's listing saw (a folder, or a link to one); set before the node is shared.
  void setListedAsDirectory(bool directory);
  bool isPackage() const override;
  bool isLeaf() const override { return !isDirectory() || isPackage(); }
  bool isFolder() const override { return false; }
  bool isAppBundle() const;
  bool isiWorksBundle() const;
  bool isBundle() const override { return isAppBundle() || isiWorksBundle(); }
  bool isInBundle() const;
  QString fileType() const override;
  QString documentKind() const override;  // reads the file's first bytes: off the main thread (see Kinds)
  static QString documentKindOfPath(const QByteArray& localPath);
  // The Kind column's text once worked out (main thread), with the file's stamp taken before its bytes
  // were read; none before, after the node became a folder or a file, or after a listing saw another
  // stamp (the content changed).
  const std::optional<QString>& knownKind() const { return knownKind_; }
  void setKnownKind(const QString& kind, const FileStamp& stamp) {
    knownKind_ = kind;
    kindStamp_ = stamp;
  }
  // What a listing saw of the file now (main thread).
  void setListedStamp(const FileStamp& stamp) {
    if (knownKind_ && stamp != kindStamp_) knownKind_.reset();
  }
  QDateTime creationDate() const;  // statx's birth time; invalid when the file system keeps none
  QDateTime modificationDate() const override;
  QDateTime lastOpened() const { return {}; }
  qint64 size() const override;  // a leaf's size; -1 for anything else
  QString formattedFileSize() const override;
  NodePtr parentNode() const override;
  std::shared_ptr<QXNodeFolder> parent() const { return parent_.lock(); }
  void setParent(const std::shared_ptr<QXNodeFolder>& parent) { parent_ = parent; }
  QList<int> indexPath() const override;

  // The large preview (image and PDF files only) and the small thumbnail, made by whoever asks for
  // them off the main thread and stored here on the main thread.
  QImage previewIcon() const { return previewIcon_; }
  void setPreviewIcon(const QImage& image) { previewIcon_ = image; }
  std::optional<QImage> qlThumbnail() const { return qlThumbnail_; }
  void setQlThumbnail(const QImage& image) { qlThumbnail_ = image; emit imageChanged(); }

  // Whether a path's extension is one whose preview is made (bmp, jpg, png, tiff, jpeg2000, gif, pdf;
  // not jpeg nor tif).
  static bool hasPreviewExtension(const QString& path);
  static bool isPackagePath(const QString& path);

 protected:
  explicit QXFileNode(const QByteArray& localPath);

 private:
  QByteArray local_;
  std::weak_ptr<QXNodeFolder> parent_;
  int listedAsDirectory_ = -1;  // -1: not listed, ask the disk
  std::optional<QString> knownKind_;
  FileStamp kindStamp_;
  QImage previewIcon_;
  std::optional<QImage> qlThumbnail_;
};

using FileNodePtr = std::shared_ptr<QXFileNode>;

}  // namespace quova

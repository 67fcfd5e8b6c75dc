// A local folder (every listed item is one; a file answers as a leaf and lists as empty). Its children
// are read from the disk at every call of children(), keeping the node of an entry that was there
// before (by its path's bytes), so a node stays the same object across listings. Nothing watches the disk: after its own
// changes the pane sends the change operations here (setChildren with nothing, add, remove, the
// flat-list ones) and the views read the folder again.
#pragma once

#include "core/filespane/FolderListing.h"
#include "core/filespane/QXFileNode.h"

namespace quova {

class QXNodeFolder;
using FolderPtr = std::shared_ptr<QXNodeFolder>;

class QXNodeFolder : public QXFileNode {
  Q_OBJECT
 public:
  static FolderPtr make(const QString& path);
  static FolderPtr make(const QByteArray& localPath);

  bool isFolder() const override { return isDirectory(); }
  // Lists the folder now (nothing when it is no folder).
  std::optional<NodeList> children() override;
  bool canReadChildren() override { return isDirectory(); }
  // The children as last listed, without reading the disk (empty before the first listing).
  NodeList cachedChildren() const { return cached_; }
  // Counts the changes told to the children's observers (a listing begun before one is out of date).
  quint64 childrenChanges() const { return changes_; }
  // Takes a listing made elsewhere (on a worker) as the children, keeping known nodes; `made`, when
  // given, holds a node made beforehand for every entry (on the worker), used for the entries not known.
  NodeList adoptListing(const FolderListingResult& listing, const NodeList& made = {});
  // The paths of the nodes whose Kind is known (main thread): a listing stamps these files, so that
  // one whose content changed has its Kind read again.
  static QSet<QByteArray> pathsWithKnownKinds(const NodeList& nodes);
  // A node for every entry of a listing, made on the calling thread and handed to the main thread.
  static NodeList makeNodes(const FolderListingResult& listing);
  // For a worker: each entry's position among the paths of the children known before (-1: new), and
  // nodes for the new entries only, in order.
  static QList<qsizetype> matchListing(const FolderListingResult& listing, const QList<QByteArray>& knownPaths);
  static NodeList makeNodes(const FolderListingResult& listing, const QList<qsizetype>& match);
  // Takes a matched listing: the known nodes come from `known` (the children the paths were taken
  // from), the new ones from `made`. Children changed since then are matched here again.
  NodeList adoptMatchedListing(const FolderListingResult& listing, const NodeList& known,
                               const QList<qsizetype>& match, const NodeList& made);
  void setChildren(std::optional<NodeList> children) override;
  // The children unless the node is a bundle.
  std::optional<NodeList> childrenNoPackageContents();

  FolderPtr getRoot();
  // The node reached by the positions from here; nothing at an index out of range; this node for an
  // empty path or when this is no folder.
  NodePtr entryByFollowingIndexPath(const QList<int>& path);

  // The change operations. They tell observers of the children.
  void addChildrenObject(const NodePtr& node);
  void removeChildrenObject(const NodePtr& node);
  void removeAllChildren();
  // Adds the nodes to the children and to the root's flat list.
  void addChildrenObjects(const NodeList& nodes);

  // The flat list of every file below (filled on the root only).
  NodeList subFilesOfChildren() const override { return subFiles_; }
  void setSubFilesOfChildren(const NodeList& files);
  void addSubFilesOfChildrenObject(const NodePtr& node);
  void addSubFilesOfChildrenObjects(const NodeList& nodes);
  void removeSubFilesOfChildrenObject(const NodePtr& node);
  // `goneFromDisk`: the caller removed every node from the disk, so none is looked up there again.
  void removeSubFilesOfChildrenObjects(const NodeList& nodes, bool goneFromDisk = false);

  NodeList folderChildren() const { return folderChildren_; }
  void setFolderChildren(const NodeList& nodes) { folderChildren_ = nodes; }

 protected:
  explicit QXNodeFolder(const QByteArray& localPath) : QXFileNode(localPath) {}
  NodeList subFiles_;

 private:
  void removeSubFileRecursively(const NodePtr& node, bool& changed);
  NodeList cached_;
  NodeList folderChildren_;
  quint64 changes_ = 0;
  std::weak_ptr<QXNodeFolder> root_;
};

}  // namespace quova

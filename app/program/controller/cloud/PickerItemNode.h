// A cloud picker item as a node of the files pane: an account's root or one of its files and folders.
// A folder's children are there once its listing has come (nothing until then; asking starts the
// listing), each child knowing the item it was listed under. Renaming and removing go to the picker item,
// and on success the folder the node was listed under lists again; a share link, once loaded, is kept.
// A folder's first listing lists its folders in turn (a few at a time for the whole tree), and the
// top item gathers every file found below it into its flat list, in the order found; a folder listed
// again replaces what its old children had brought.
#pragma once

#include <deque>

#include "core/cloud/QXPickerItem.h"
#include "core/filespane/QXBaseNode.h"

namespace quova {

class PickerItemNode : public QXBaseNode {
  Q_OBJECT
 public:
  static std::shared_ptr<PickerItemNode> make(PickerItemRef item, const std::shared_ptr<PickerItemNode>& oldParent = {});
  const PickerItemRef& pickerItem() const { return item_; }
  std::optional<PickerItemRef> cloudPickerItem() const override { return item_; }

  QString name() const override { return item_.name(); }
  bool isFolder() const override { return !item_.isLeaf(); }
  bool isLeaf() const override { return item_.isLeaf(); }
  QString fileType() const override;
  // Files: the description of the extension's type ("--" when none is known); folders "Folder".
  QString documentKind() const override;
  QDateTime modificationDate() const override;
  QString formattedFileSize() const override { return item_.formattedFileSize(); }
  qint64 size() const override { return item_.isLeaf() ? item_.size() : -1; }
  bool isCloudItem() const override { return true; }
  bool isLogin() const override;
  QString cloudServiceClassName() const override;
  QString cloudEntryId() const override { return item_.entryId(); }
  // The account's service name (the registry's name for a service of another kind) and e-mail address,
  // the path in the account and the entry's ids; none for a root.
  DeletionNode deletionNode() const override;
  NodePtr parentNode() const override { return oldParent_.lock(); }
  QList<int> indexPath() const override;
  std::optional<NodeList> children() override;
  bool canReadChildren() override { return isFolder(); }
  bool hasLoadedChildren() const override { return isLeaf() || children_.has_value(); }
  void setChildren(std::optional<NodeList> children) override;
  void reloadChildren(std::function<void(NodePtr)> done) override;
  NodeList subFilesOfChildren() const override { return subFiles_; }
  // The last listing's error ("" when it listed).
  QString listingError() const { return error_; }

  // Renames the entry: "/" and "\" in the name become "-"; a name another item of the folder has
  // fails with 2001 without asking the service. `done` gets 0 and "" on success, after the folder has
  // listed again, else the code and the error's text. Main thread.
  static constexpr long kNameTaken = 2001;
  void rename(const QString& name, std::function<void(long code, QString error)> done) override;
  // Deletes the entry; `done` gets 0 and "" once the folder has listed again, else the code and text.
  void remove(std::function<void(long code, QString error)> done) override;
  // The share link (see PickerItemRef::getLink); a link once loaded is answered at once.
  void getLink(std::function<void(QString link)> done) override;

 private:
  explicit PickerItemNode(PickerItemRef item) : item_(std::move(item)) {}
  // `settled` runs with the answer even when the node has gone meanwhile.
  void fetch(std::function<void(NodePtr)> done, std::function<void()> settled = {});
  std::shared_ptr<PickerItemNode> topItem();
  // The listing's files go to the top item's flat list (those of the children it replaced leave it)
  // and its folders wait for the walk.
  void gather(const std::optional<NodeList>& before, const NodeList& kids);
  void walkNext();
  void announceSubFiles();
  static constexpr int kWalkListings = 4;
  PickerItemRef item_;
  std::weak_ptr<PickerItemNode> oldParent_;
  std::optional<NodeList> children_;
  bool fetching_ = false;
  // The listings asked for and the newest whose answer is in place.
  quint64 listingsAsked_ = 0;
  quint64 listingApplied_ = 0;
  QString error_;
  QString link_;
  // The top item's: the flat list, the folders the walk lists next and its listings under way.
  NodeList subFiles_;
  std::deque<std::weak_ptr<PickerItemNode>> walk_;
  int walking_ = 0;
  bool announcing_ = false;
};

}  // namespace quova

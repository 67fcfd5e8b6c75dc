// The folder node: an NItem with children ordered by the bytes of their names. A name occurs once: a
// second node entered under a taken name is returned to its maker but not kept. The children are guarded
// by a lock because cloud answers change them on the service's threads; ChildAtIndex, ChildrenSnapshot
// and the bookkeeping calls take it.
#pragma once

#include <map>
#include <vector>

#include "treeloom/NItem.h"

namespace Treeloom {

class NFolder : public NItem {
 public:
  explicit NFolder(std::string path);

  std::map<std::string, std::shared_ptr<NItem>> _children;

  std::shared_ptr<NItem> QueryInnerNode(FileFormat format) override;
  virtual void LoadChild(std::string name, LoadChildCallback callback) = 0;
  virtual void CreateSubFolder(std::string name, CreateSubFolderCallback callback) = 0;

  // The child at that position in name order, or empty past the end.
  std::shared_ptr<NItem> ChildAtIndex(uint32_t index);
  std::vector<std::shared_ptr<NItem>> ChildrenSnapshot() const;
  size_t ChildCount() const;

  // Bookkeeping: enter a node made for this folder (its parent becomes this folder), drop the entry of a
  // node that was deleted or renamed away (only when it is that node), forget every child.
  void EnterChild(const std::shared_ptr<NItem>& child);
  void RemoveChild(const std::string& name, const NItem* node);
  void ClearChildren();

  std::shared_ptr<NFolder> get_shared_ptr() { return std::static_pointer_cast<NFolder>(shared_from_this()); }

 protected:
  mutable std::mutex _childrenMutex;
};

}  // namespace Treeloom

// The folder node: ordered children under a lock, and the bookkeeping every folder kind shares.
#include "treeloom/NFolder.h"

#include <iterator>

namespace Treeloom {

NFolder::NFolder(std::string path) : NItem(std::move(path)) {}

std::shared_ptr<NItem> NFolder::QueryInnerNode(FileFormat format) {
  auto self = shared_from_this();
  return format == kFileFormatFolder ? self : nullptr;
}

std::shared_ptr<NItem> NFolder::ChildAtIndex(uint32_t index) {
  std::lock_guard<std::mutex> lock(_childrenMutex);
  if (index >= _children.size()) return nullptr;
  return std::next(_children.begin(), index)->second;
}

std::vector<std::shared_ptr<NItem>> NFolder::ChildrenSnapshot() const {
  std::lock_guard<std::mutex> lock(_childrenMutex);
  std::vector<std::shared_ptr<NItem>> out;
  out.reserve(_children.size());
  for (auto& [name, child] : _children) out.push_back(child);
  return out;
}

size_t NFolder::ChildCount() const {
  std::lock_guard<std::mutex> lock(_childrenMutex);
  return _children.size();
}

void NFolder::EnterChild(const std::shared_ptr<NItem>& child) {
  child->_parent = get_shared_ptr();
  std::string name = child->Name();
  std::lock_guard<std::mutex> lock(_childrenMutex);
  _children.emplace(name, child);
}

void NFolder::RemoveChild(const std::string& name, const NItem* node) {
  std::lock_guard<std::mutex> lock(_childrenMutex);
  auto it = _children.find(name);
  if (it != _children.end() && (node == nullptr || it->second.get() == node)) _children.erase(it);
}

void NFolder::ClearChildren() {
  std::map<std::string, std::shared_ptr<NItem>> old;
  {
    std::lock_guard<std::mutex> lock(_childrenMutex);
    old.swap(_children);
  }
}

}  // namespace Treeloom

// The base node: the path and name rule, and the guarded access to name and path.
#include "treeloom/NItem.h"

namespace Treeloom {

NItem::NItem(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  _path = std::move(path);
  auto slash = _path.rfind('/');
  _name = slash == std::string::npos ? _path : _path.substr(slash + 1);
}

void NItem::LoadContent(LoadContentCallback, bool) { _loaded = true; }

std::string NItem::Name() const {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  return _name;
}

std::string NItem::Path() const {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  return _path;
}

void NItem::SetNameAndPath(std::string name, std::string path) {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  _name = std::move(name);
  _path = std::move(path);
}

}  // namespace Treeloom

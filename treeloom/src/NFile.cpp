// The file node: answers the file view.
#include "treeloom/NFile.h"

namespace Treeloom {

NFile::NFile(std::string path) : NItem(std::move(path)) {}

std::shared_ptr<NItem> NFile::QueryInnerNode(FileFormat format) {
  auto self = shared_from_this();
  return format == kFileFormatFile ? self : nullptr;
}

}  // namespace Treeloom

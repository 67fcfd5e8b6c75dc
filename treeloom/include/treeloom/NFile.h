// The file node: an NItem with a size.
#pragma once

#include "treeloom/NItem.h"

namespace Treeloom {

class NFile : public NItem {
 public:
  explicit NFile(std::string path);
  int64_t _size = 0;

  std::shared_ptr<NItem> QueryInnerNode(FileFormat format) override;
  std::shared_ptr<NFile> get_shared_ptr() { return std::static_pointer_cast<NFile>(shared_from_this()); }
};

}  // namespace Treeloom

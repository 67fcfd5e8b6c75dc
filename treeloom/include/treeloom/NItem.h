// The node model shared by local and cloud items: NItem with its fields and virtual operations, and the
// result codes the operations report. Nodes live in shared pointers; a folder owns its children, a child
// knows its folder only weakly. Every operation reports through the function object it is given, exactly
// once (an empty function object is not called).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Treeloom {

class NItem;
class NFolder;

enum FileFormat : int { kFileFormatFile = 0, kFileFormatFolder = 1 };

// Results of Rename and CreateSubFolder. Local nodes report a failed system call as its errno value (below
// 1000); cloud nodes report a failed request as the service's error code.
using NResultCode = int32_t;
enum : int32_t {
  kNResultOK = 0,
  kNResultCloudFailed = 1001,
  kNResultNameExists = 2001,
  kNResultNameTaken = 3001,
  kNResultInvalidName = 3002,
};

enum NodeType : int { kNodeLocalFile = 0, kNodeLocalFolder = 1, kNodeCloudFile = 2, kNodeCloudFolder = 3 };

using DeleteCallback = std::function<void(int64_t code, std::string text)>;
using RenameCallback = std::function<void(NResultCode)>;
using LoadContentCallback = std::function<void()>;
using LoadChildCallback = std::function<void(std::shared_ptr<NItem>, std::string)>;
using CreateSubFolderCallback = std::function<void(std::shared_ptr<NFolder>, int64_t, std::string)>;

class NItem : public std::enable_shared_from_this<NItem> {
 public:
  // The path without trailing "/"; the name is what follows its last "/".
  explicit NItem(std::string path);
  virtual ~NItem() = default;

  std::string _name;
  std::string _path;
  int64_t _created = 0;
  int64_t _modified = 0;
  std::weak_ptr<NFolder> _parent;
  std::atomic<bool> _loaded{false};

  virtual void Delete(DeleteCallback callback) = 0;
  virtual void Rename(std::string newName, RenameCallback callback) = 0;
  virtual std::shared_ptr<NItem> QueryInnerNode(FileFormat format) = 0;
  // File nodes only mark themselves loaded (no callback).
  virtual void LoadContent(LoadContentCallback callback, bool force);
  virtual int FileType() = 0;

  std::shared_ptr<NItem> get_shared_ptr() { return shared_from_this(); }

  // Name and path read or changed while an operation may change them on another thread.
  std::string Name() const;
  std::string Path() const;
  void SetNameAndPath(std::string name, std::string path);

 protected:
  mutable std::mutex _fieldsMutex;
};

}  // namespace Treeloom

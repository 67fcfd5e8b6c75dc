// One 7z archive opened through the outside module: the joined volume stream, the open callback that
// hands over a password, the item list with the properties the engine reads, and extraction or testing
// through a sink that decides each item's output. The module may call the extract callback and the
// output streams from its decoder threads: every callback into the sink is made under one mutex of
// the extraction, and reference counts are atomic.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QvArcLib/7z/C7zOpenVolume.h"
#include "QvArcLib/7z/Qv7zModule.h"

namespace QvArcLib {

struct Qv7zItem {
  std::wstring path;      // surrogate pairs joined, a lone surrogate as U+FFFD
  bool unpairedName = false;  // the path held a lone surrogate: no file may be made of it
  bool isDir = false;
  uint64_t size = 0;
  std::optional<uint64_t> packSize;
  std::optional<uint32_t> attributes;
  std::optional<Qv7zFiletime> mtime;
  bool encrypted = false;
  uint32_t crc = 0;
  std::wstring method;
  std::wstring comment;
};

// Outcome codes of the reader, the engine's generic and 7z codes.
enum Qv7zResult : int {
  kQv7zOk = 0,
  kQv7zMemory = 4,
  kQv7zAborted = 8,
  kQv7zCannotOpen = 15,
  kQv7zBadArchive = 25,
  kQv7zBadPassword = 34,
  kQv7zExtractFailed = 1402,
  kQv7zTestFailed = 1403,
};

// What an extraction does with each item. Calls come one at a time (under the extraction's mutex).
class Qv7zExtractSink {
 public:
  virtual ~Qv7zExtractSink() = default;
  // Output for a selected item: a file descriptor to write to (the sink keeps ownership; any value
  // for a folder or a test), -1 to skip it, -2 to stop the extraction as cancelled, -3 to stop it as
  // failed.
  virtual int BeginItem(uint32_t index, const Qv7zItem& item) = 0;
  // The module's result for the item begun last (0 ok, 1 unsupported, 2 data error, 3 CRC error).
  // False stops the extraction.
  virtual bool EndItem(uint32_t index, int32_t result) = 0;
  // Percent done; false aborts.
  virtual bool Progress(int percent) { (void)percent; return true; }
  // A password when the archive asks for one and none was given; false cancels.
  virtual bool AskPassword(std::wstring& password) { (void)password; return false; }
};

class Qv7zReader : public Qv7zVolumePrompt {
 public:
  Qv7zReader(const Qv7zModule& module, const std::wstring& archiveName);
  ~Qv7zReader() override;

  // Looks for the 7z signature within the first limit bytes of the joined volumes: 0 found, 15 the
  // first volume cannot be opened, 25 not found.
  int Probe(uint64_t limit = 0x400000);
  // Opens the archive and reads the item list. A password, when given, answers the module's request.
  int Open(const std::wstring* password);
  const std::vector<Qv7zItem>& Items() const { return items_; }
  bool MultiVolume() const { return multi_volume_; }
  // Extracts (or tests) the given items, ascending, or every item when null.
  int Extract(const std::vector<uint32_t>* indices, bool test, Qv7zExtractSink& sink);
  void Close();

  bool LocateVolume(const std::wstring& folder, std::wstring& chosen, int partNumber,
                    const std::wstring& fileName) override;
  // Who answers the locate-volume prompt; null: a missing volume cancels.
  void SetVolumePrompt(Qv7zVolumePrompt* prompt) { prompt_ = prompt; }

  // Reads one item's properties from an open reader.
  static Qv7zItem ReadItem(IQvInArchive7z* reader, uint32_t index);

 private:
  const Qv7zModule& module_;
  std::wstring name_;
  IQvInArchive7z* reader_ = nullptr;
  class CArchiveInStream* stream_ = nullptr;
  C7zOpenVolume* volumes_ = nullptr;
  Qv7zVolumePrompt* prompt_ = nullptr;
  std::vector<Qv7zItem> items_;
  std::wstring password_;
  bool have_password_ = false;
  bool multi_volume_ = false;
};

// Scans an input stream for the 7z signature within limit bytes: 0 found (the stream is left past the
// 32-byte start header), 1 not found, or the stream's failure.
HRESULT7z FindAndReadSignature(IQvInStream7z* stream, uint64_t limit);

}  // namespace QvArcLib

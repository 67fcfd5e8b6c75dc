// The volume callback of a 7z operation: hands the module (and the joined stream) one volume file at a
// time, first making sure the file is there, and asking the user for its folder when it is not.
#pragma once

#include <string>

#include "QvArcLib/7z/CInFileStream.h"

namespace QvArcLib {

// Who answers the locate-volume prompt (the 7z archive object forwards it to its callback).
class Qv7zVolumePrompt {
 public:
  virtual ~Qv7zVolumePrompt() = default;
  // folder: the expected folder with a trailing "/"; chosen: the folder the user picked. False: cancelled.
  virtual bool LocateVolume(const std::wstring& folder, std::wstring& chosen, int partNumber,
                            const std::wstring& fileName) = 0;
};

class C7zOpenVolume final : public Qv7zObject<IQvArchiveOpenVolumeCallback7z> {
 public:
  explicit C7zOpenVolume(Qv7zVolumePrompt* prompt) : prompt_(prompt) {}

  HRESULT7z GetProperty(uint32_t propId, Qv7zPropVariant* value) override;
  HRESULT7z GetStream(const wchar_t* name, IQvInStream7z** stream) override;

  // Makes sure the named file exists, asking for its folder; the name may change. False: cancelled.
  bool AskForDiskSwap(std::wstring& name);
  bool Used() const { return used_; }

 private:
  ~C7zOpenVolume() override;
  Qv7zVolumePrompt* prompt_;
  bool used_ = false;
  IQvInStream7z* last_ = nullptr;
};

std::string Qv7zToUtf8(const std::wstring& text);
std::wstring Qv7zFromUtf8(const std::string& text);

}  // namespace QvArcLib

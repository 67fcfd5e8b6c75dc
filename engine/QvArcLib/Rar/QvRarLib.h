// The RAR library interface the RAR archive class drives, in the shape of the UnRAR DLL calls (open
// with a callback, read header, process or skip, close; next volumes through the change-volume message),
// standing on libarchive for the decompression and on our block-header reader for the details
// libarchive does not expose. libarchive cannot decrypt RAR: an archive with encrypted headers, and an
// encrypted member asked to be tested or extracted, answer kErarEncryptionUnsupported; nothing is
// faked. Volumes are found here (both naming schemes) and offered to the callback when missing, and
// every extracted or tested member must yield exactly its declared size, so a missing or short volume
// is an error, never a silently short file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "QvArcLib/Rar/QvRarHeaders.h"

namespace QvArcLib {
namespace QvRarLib {

enum : unsigned { kUcmProcessData = 1, kUcmChangeVolumeW = 3, kUcmNeedPasswordW = 4 };
enum : int { kRarOmList = 0, kRarOmExtract = 1 };
enum : int { kRarSkip = 0, kRarTest = 1, kRarExtract = 2 };
enum : int { kRarVolAsk = 0, kRarVolNotify = 1 };
constexpr size_t kVolumeNameChars = 2048;
constexpr int kDllVersion = 6;
// A result of our own: the callback cancelled (a volume prompt or the progress).
constexpr int kErarAborted = 21;

// msg, user data, p1, p2 -> 1 go on, -1 cancel, 0 not handled.
using QvRarCallback = int (*)(unsigned msg, void* userData, intptr_t p1, intptr_t p2);

struct QvRarOpenArchiveData {
  std::wstring arcName;
  int openMode = kRarOmList;
  QvRarCallback callback = nullptr;
  void* userData = nullptr;
  int openResult = 0;   // out
  uint32_t flags = 0;   // out: kRarArc* flags of the first volume
};

struct QvRarHeaderDataEx {
  std::wstring fileName;  // "/" between components
  uint32_t flags = 0;     // kRarFile* flags
  uint32_t packSize = 0, packSizeHigh = 0;
  uint32_t unpSize = 0, unpSizeHigh = 0;
  uint32_t hostOs = 0;
  uint32_t fileCrc = 0;
  uint32_t fileTime = 0;  // DOS date and time
  uint32_t unpVer = 0;
  uint32_t method = 0;
  uint32_t fileAttr = 0;
  bool symlink = false;
  std::string linkTarget;  // UTF-8, for a symbolic link
};

class QvRarHandle;

int RARGetDllVersion();
// Null with openResult set when the archive cannot be opened.
QvRarHandle* RAROpenArchiveEx(QvRarOpenArchiveData& data);
int RARReadHeaderEx(QvRarHandle* h, QvRarHeaderDataEx& header);
// destPath: the full UTF-8 target path for kRarExtract (the folder part must exist).
int RARProcessFile(QvRarHandle* h, int operation, const std::string& destPath);
int RARCloseArchive(QvRarHandle* h);
void RARSetKeepBrokenOption(QvRarHandle* h, int keep);
// The volume number in a volume file name (new or old numbering), -1 when there is none.
int RARGetVolumeNumber(const std::wstring& fileName, bool oldNumbering);
// The name of the volume after this one; empty when the name has no volume number to count on.
std::wstring RARNextVolumeName(const std::wstring& name, bool newNumbering);

// A message the user understands for kErarEncryptionUnsupported.
const char* RAREncryptionUnsupportedText();

}  // namespace QvRarLib
}  // namespace QvArcLib

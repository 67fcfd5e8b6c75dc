// QvFileIO: the engine's file handle, a stdio stream bound to one file name.
//
// Every archive format reads and writes its files through it. It opens in the shapes the engine's
// callers use (C-runtime open and share flags, fopen mode strings, Win32 CreateFile values), keeps a
// 128 KiB character read buffer with an unlimited push-back stack for header parsers that read byte by
// byte, and a 128 KiB character write buffer for PutChar. Bulk reads take pushed-back and buffered
// bytes first, then read the stream; bulk writes first write pending character output.
//
// Failures are reported by the result; the reason is in errno, whose Win32 number QvGetLastError
// answers. A read error sets the error flag and the end of the file the end flag; callers tell the two
// apart through IsError and IsEOF. Sizes and positions are 64-bit throughout.
//
// Locks are advisory (flock) and never wait: an open that asks for a lock held by another open fails
// at once with kQvErrorSharingViolation, so a process never waits on its own locks. GetSize of an open
// file is the size of the open file (fstat), whatever now lies at its name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "QvLib/QvWin32Api.h"

namespace QvLib {

class FidString;
class QvTimeStamp;
class QvFileAttributes;

using QvOpenOptions = unsigned short;
using QvShareOptions = unsigned short;
using QvSpecialOpenOptions = int;

// C-runtime open flags.
constexpr unsigned short kQvOpenWriteOnly = 0x0001;
constexpr unsigned short kQvOpenReadWrite = 0x0002;
constexpr unsigned short kQvOpenTemporary = 0x0040;
constexpr unsigned short kQvOpenCreate = 0x0100;
constexpr unsigned short kQvOpenTruncate = 0x0200;
constexpr unsigned short kQvOpenExclusive = 0x0400;
constexpr unsigned short kQvOpenShortLived = 0x1000;
constexpr unsigned short kQvOpenBinary = 0x8000;
// C-runtime share flags.
constexpr unsigned short kQvShareDenyReadWrite = 0x10;
constexpr unsigned short kQvShareDenyWrite = 0x20;
constexpr unsigned short kQvShareDenyRead = 0x30;
constexpr unsigned short kQvShareDenyNone = 0x40;
constexpr unsigned short kQvShareSecure = 0x80;

class QvFileIO {
 public:
  static constexpr size_t kBufferSize = 131072;

  QvFileIO();
  explicit QvFileIO(const FidString& name);
  explicit QvFileIO(const wchar_t* name);
  ~QvFileIO();
  QvFileIO(const QvFileIO&) = delete;
  QvFileIO& operator=(const QvFileIO&) = delete;

  // Binds a new name; refused while open.
  bool SetFilename(const FidString& name);
  bool SetFilename(const wchar_t* name);
  FidString GetFilename() const;
  const std::wstring& Name() const { return name_; }
  // True while open; false without a name; else false only when the name is too long or access to
  // it is denied (a missing file in an existing folder has a valid name).
  bool IsFilenameValid() const;

  // Opens by C-runtime flags: "rb", "r+b", "wb" or "w+b" (create/truncate choose writing, read-write
  // the update modes; exclusive with create refuses an existing file). Share 0x10, 0x20 and 0x80 take
  // a shared lock, 0x30 and 0x40 none. Temporary and short-lived remove the name at once.
  bool Open(QvOpenOptions open_flags, QvShareOptions share_flags);
  bool Open(unsigned short open_flags, unsigned short share_flags, unsigned short permission);
  // Opens by an fopen mode; the update modes "r+b" and "w+b" take an exclusive lock.
  bool Open(const wchar_t* mode, QvSpecialOpenOptions option = 0);
  // Opens with Win32 CreateFile values, with the dispositions' Win32 meaning (see QvWin32Api.h).
  bool CreateFile(unsigned int access, unsigned int share, unsigned int disposition,
                  unsigned int flags_and_attributes);
  // Writes pending output and closes; true when nothing was open. A failing close keeps the handle open.
  bool Close();
  bool IsOpen() const { return stream_ != nullptr; }
  FILE* GetStream() const { return stream_; }

  bool IsEOF() const { return eof_; }
  bool IsError() const { return error_; }
  void ClearFlags() { eof_ = error_ = false; }

  // The next byte 0..255, or -1 at the end (end flag) or on a read error (error flag).
  int GetChar();
  bool PutChar(char c);
  bool UnGetChar(char c);
  bool GetUngottenChar(char& c);

  // Bytes delivered; 0 at the end of the file (end flag) or when a read error delivered nothing
  // (error flag).
  uint32_t Read(char* buf, unsigned long n);
  // Whole items delivered, or 0 when fewer than one item's bytes came (end or error flag).
  uint32_t Read(char* buf, unsigned long item_size, unsigned long count);
  // False only on a stream error; done receives the bytes delivered.
  bool ReadFile(char* buf, unsigned int n, unsigned int& done);
  // Bytes written; 0 when pending character output failed or the stream wrote nothing (error flag).
  uint32_t Write(const char* buf, unsigned long n);
  uint32_t Write(const char* buf, unsigned long item_size, unsigned long count);
  // True when at least one byte was written.
  bool WriteFile(const char* buf, unsigned int n, unsigned int& done);
  int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Wide characters are written as held in memory, 4 bytes each.
  int Printf(const wchar_t* format, ...);

  // The new position, or -1 (an origin above 2, or a failing seek).
  long long Seek(long long offset, QvSeekOption origin);
  long long Tell();
  long long GetSize();
  bool SetEndOfFile();
  bool FlushFileBuffers();
  bool FlushBuffers();
  // 1 disk file, 2 character device, 3 pipe, 0 other.
  int GetFileType();
  // True when another open holds a lock on the file; never waits.
  bool IsFileLocked();
  // Closes and removes the file, then makes a symbolic link holding target at its name; 0 or -1.
  int Symlink(const FidString& target);
  int Symlink(const wchar_t* target);
  bool Readlink(char* buf, unsigned long size, unsigned long* count);
  bool SetTimeStamp(const QvTimeStamp& modified, const QvTimeStamp* created,
                    const QvTimeStamp* accessed);
  bool SetAttributes(unsigned int) { return false; }
  bool SetAttributes(const QvFileAttributes&) { return false; }
  bool SetDirectoryTime(const QvTimeStamp&) { return false; }
  bool SetDirectoryTime(const QvTimeStamp&, const QvTimeStamp*, const QvTimeStamp*) { return false; }

  // The UTF-8 form of the bound name used for system calls.
  const std::string& Utf8Name() const { return utf8_; }

 private:
  bool OpenStream(int oflags, const char* mode);
  bool TakeLock(int how);
  bool Truncate();
  void DiscardInput();
  bool WritePending();
  size_t TakeBuffered(char* buf, size_t n);
  bool AfterOpen(unsigned short open_flags);

  FILE* stream_ = nullptr;
  std::wstring name_;
  std::string utf8_;
  bool name_ok_ = false;  // the name has a value and no NUL
  std::unique_ptr<char[]> read_buf_;
  uint32_t read_count_ = 0;
  char* read_ptr_ = nullptr;
  std::vector<char> pushed_;
  std::unique_ptr<char[]> write_buf_;
  uint32_t write_count_ = 0;
  int lock_ = 0;  // LOCK_SH, LOCK_EX or 0: the lock this handle holds
  unsigned short text_flag_ = 0;
  bool eof_ = false;
  bool error_ = false;
};

// Guards a file being written: Reset (and the destructor) close and delete it unless released.
class QvFileJanitor {
 public:
  QvFileJanitor() = default;
  explicit QvFileJanitor(QvFileIO& file) : file_(&file) {}
  ~QvFileJanitor();
  QvFileJanitor(const QvFileJanitor&) = delete;
  QvFileJanitor& operator=(const QvFileJanitor&) = delete;

  QvFileIO* Acquire(QvFileIO& file);
  QvFileIO* Release();
  void Reset();

 private:
  QvFileIO* file_ = nullptr;
};

}  // namespace QvLib

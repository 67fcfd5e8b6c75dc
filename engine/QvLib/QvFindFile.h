// Directory search in the Win32 manner: open a search on a pattern whose last component may hold "*"
// and "?", take one entry at a time with its find data, close it.
//
// FindFirstFileW collects every match at once (QvDirSearch: the folder part is taken literally and the
// folder is read, so folder names with brackets, "*", "?" or "\" list their files) and describes the
// first; FindNextFileW describes the next. Entries are described with lstat: a link is reported as a
// link (reparse point), never followed. QvFindFile adds include and exclude attribute masks, the
// choice of reporting "." and "..", and per-entry accessors with local time stamps.
#pragma once

#include <cstdint>

#include "QvLib/FidString.h"
#include "QvLib/QvFileInfo.h"
#include "QvLib/QvTimeStamp.h"

struct _tfinddata32i64_t {
  unsigned int attrib;
  long long time_create;
  long long time_access;
  long long time_write;
  long long size;
  wchar_t name[1024];
};

// Null when nothing matched or the first match cannot be described.
void* FindFirstFileW(const wchar_t* pattern, _WIN32_FIND_DATAW* data);
int FindNextFileW(void* handle, _WIN32_FIND_DATAW* data);
int FindClose(void* handle);
// C-runtime form: the handle as an integer (0 when the search failed); next answers 1 or -1.
long _wfindfirst32i64(const wchar_t* pattern, _tfinddata32i64_t* data);
int _wfindnext32i64(long handle, _tfinddata32i64_t* data);
int _findclose(long handle);

namespace QvLib {

void* QvFindFirstFile(const wchar_t* pattern, QvWin32FindData* data);
int QvFindNextFile(void* handle, QvWin32FindData* data);
int QvFindClose(void* handle);

// The open search of a search class: the handle, the find record it fills and whether a fetched entry
// is still to be taken over (so that an entry whose take-over threw is not lost).
class QvFindCursor {
 public:
  QvFindCursor();
  ~QvFindCursor();
  QvFindCursor(const QvFindCursor&) = delete;
  QvFindCursor& operator=(const QvFindCursor&) = delete;

  // Fetches the next entry into the record (the first on a new search); false when none.
  bool Fetch(const FidString& pattern);
  void Taken() { pending_ = false; }
  // Closes an open search; a failing close goes to the API-failure hook.
  void End();
  bool IsOpen() const { return handle_ != nullptr; }
  const QvWin32FindData& Record() const { return *record_; }

 private:
  void* handle_ = nullptr;
  QvWin32FindData* record_;
  bool pending_ = false;
};

// 0: "." and ".." are reported; any other value: skipped.
enum DotOrDotDot : int { kReportDotOrDotDot = 0, kSkipDotOrDotDot = 1 };

class QvFindFile {
 public:
  QvFindFile();
  QvFindFile(const FidString& spec, unsigned int include = 255, unsigned int exclude = 0,
             DotOrDotDot dots = kSkipDotOrDotDot);
  virtual ~QvFindFile();
  QvFindFile(const QvFindFile&) = delete;
  QvFindFile& operator=(const QvFindFile&) = delete;

  virtual void ProcessFileInfo();
  virtual void SetNewFileSpec(const FidString& spec, unsigned int include = 255, unsigned int exclude = 0,
                              DotOrDotDot dots = kSkipDotOrDotDot);
  // The next accepted entry's name; false (name emptied) when the pattern is empty or nothing more matches.
  virtual bool FindTheNextFile(FidString& name);
  // The next entry without the dot and mask tests; false (name untouched) when none.
  bool FindPossibleFile(FidString& name);
  virtual void GetAlternateName(FidString& out) const { out = alt_name_; }
  virtual void GetName(FidString& out) const { out = name_; }
  // The pattern with its name replaced by the entry's: the entry's full path; false without a folder part.
  virtual bool GetEntireFileid(FidString& out) const;
  virtual QvTimeStamp GetCreationTime() const { return created_; }
  virtual QvTimeStamp GetLastAccessTime() const { return accessed_; }
  virtual QvTimeStamp GetLastWriteTime() const { return written_; }
  virtual uint64_t GetFileSize() const { return size_; }
  virtual bool IsArchive() const { return attributes_ & 0x20; }
  virtual bool IsDirectory() const { return attributes_ & 0x10; }
  virtual bool IsHidden() const { return attributes_ & 0x2; }
  virtual bool IsReadOnly() const { return attributes_ & 0x1; }
  virtual bool IsSystem() const { return attributes_ & 0x4; }
  virtual bool IsSymlink() const { return symlink_; }
  virtual bool IsJunctionPoint() const { return false; }
  virtual bool IsReparsePoint() const { return attributes_ & 0x400; }
  virtual bool IsEmptyDirectory() const;
  virtual bool IsValid() const { return cursor_.IsOpen(); }

  bool AttributesIncluded() const;
  bool AttributesExcluded() const;
  unsigned int GetAttributes() const { return attributes_; }

 protected:
  unsigned int attributes_ = 0;
  QvTimeStamp created_;
  QvTimeStamp accessed_;
  QvTimeStamp written_;
  uint64_t size_ = 0;
  FidString name_;
  FidString alt_name_;
  FidString spec_;
  unsigned int include_ = 255;
  unsigned int exclude_ = 0;
  QvFindCursor cursor_;
  bool symlink_ = false;
  DotOrDotDot dots_ = kSkipDotOrDotDot;
};

// The same search with the pattern passed through VLPathPrefix (unchanged on this platform).
class QvFindFileLP : public QvFindFile {
 public:
  QvFindFileLP() = default;
  QvFindFileLP(const FidString& spec, unsigned int include = 255, unsigned int exclude = 0,
               DotOrDotDot dots = kSkipDotOrDotDot)
      : QvFindFile(VLPathPrefix(spec), include, exclude, dots) {}
  ~QvFindFileLP() override = default;
  void SetNewFileSpec(const FidString& spec, unsigned int include = 255, unsigned int exclude = 0,
                      DotOrDotDot dots = kSkipDotOrDotDot) override {
    QvFindFile::SetNewFileSpec(VLPathPrefix(spec), include, exclude, dots);
  }
};

}  // namespace QvLib

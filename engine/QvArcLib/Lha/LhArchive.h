// The LHA library's public classes: LhArchive (one archive file and its operations), LhList (the files
// or names of an add or a delete) and the record LhHeader (one member header).
//
// Each owns an object of the library proper (LhaLib, LhaList) whose hooks call the owner's virtual
// operations, so a subclass of LhArchive sees the library's messages, progress, abort questions,
// pre-add notices and Trash requests. The operations answer true or throw the library's last error
// code as an LhError; a false answer from a progress, start or pre-add hook aborts with 120.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include "QvArcLib/Lha/CLha.h"

namespace QvArcLib {

class LhaLib;
class LhaList;

enum LhErrorLevel : int { kLhMessage = 0, kLhWarning = 1, kLhError = 2, kLhFatal = 3 };
enum LhCompMethod : int { kLhStore = 0, kLhLh5 = 5, kLhLh6 = 6, kLhLh7 = 7 };

struct LhHeader {
  uint64_t creation_time = 0, last_write_time = 0, last_access_time = 0;
  uint64_t header_size = 0;
  uint32_t level = 0;
  uint32_t attribute = 0;
  uint64_t packed_size = 0;
  uint64_t unpacked_size = 0;
  uint32_t crc = 0;
  uint8_t has_crc = 0;
  int32_t method_index = 12;  // 0 to 11 in the library's method order, 12 for any other id
  uint16_t unix_mode = 0;
  uint8_t has_unix_mode = 0;  // unix_mode was stored; else it is the default for the member's kind
  int32_t mtime = 0;          // seconds since 1970, UTC
  std::string name;   // UTF-8, '/' separators
  std::string link_target;
};

class LhList;

class LhArchive {
 public:
  explicit LhArchive(const std::string& name);
  virtual ~LhArchive();
  LhArchive(const LhArchive&) = delete;
  LhArchive& operator=(const LhArchive&) = delete;

  LhError GetLastError() const;
  void OpenArchive();
  void CreateArchive();
  void UpdateArchive(const std::string& temp_folder);
  void NewArchive(const std::string& new_name);
  void CloseArchive(bool remove);
  bool IsArchive();
  // The next header; false at the end of the archive.
  bool ReadHeader(LhHeader& h);
  // The current read position; moves to pos unless it is negative.
  int64_t SeekHeader(int64_t pos);
  void SkipMember(const LhHeader& h);
  // flags: 0x10000 test only, 0x20000 leave a partial output in place on failure.
  void ExtractMember(const LhHeader& h, const std::string& path, uint32_t flags);
  void AddFiles(LhList& list, uint32_t flags, LhCompMethod method);
  void DeleteFiles(LhList& list);
  // Folders at or above root are followed as they are; below it every folder is examined with lstat.
  void SetExtractRoot(const std::string& root);
  const std::string& Name() const { return name_; }
  // The library object (tests and the archive class reach its stage hook and settings through it).
  LhaLib& Library() { return *lib_; }

  // Hooks, with the base answers.
  virtual void MessageLog(LhErrorLevel, LhError, const std::string& /*text*/, const std::string& /*a1*/,
                          const std::string& /*a2*/) {}
  virtual bool CheckAbort() { return false; }
  virtual bool StartIndicator(const std::string&, uint64_t, const char*) { return true; }
  virtual bool FinishIndicator(const std::string&, const char*, int) { return true; }
  virtual bool ProgressIndicator(uint64_t) { return true; }
  virtual bool PreAddNotification(const std::string&) { return true; }
  virtual bool MoveToRecycle(const std::string&, bool) { return true; }

 private:
  void Check(bool ok);
  std::unique_ptr<LhaLib> lib_;
  std::string name_;
};

class LhList {
 public:
  LhList(uint32_t flags, const std::string* base = nullptr, LhList* exclude = nullptr);
  LhList(LhArchive& archive, uint32_t flags, const std::string* base = nullptr, LhList* exclude = nullptr);
  virtual ~LhList();
  LhList(const LhList&) = delete;
  LhList& operator=(const LhList&) = delete;

  // Adds a name or spec; with none, closes the list. The count found.
  int Add(const std::string* name, int strip, uint32_t flags);
  int Add(const std::string* name, const std::string* base, int strip, uint32_t flags);
  uint64_t Size() const;
  LhError GetLastError() const;
  LhaList& List() { return *list_; }

  virtual void MessageLog(LhErrorLevel, LhError, const std::string&, const std::string&) {}
  virtual bool CheckAbort() { return false; }

 private:
  std::unique_ptr<LhaList> list_;
};

}  // namespace QvArcLib

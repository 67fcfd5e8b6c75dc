// CLhaList: the files of an add, or the names and patterns of a delete or an exclusion.
//
// An add searches the file system for each spec (QvFindFile describes entries with lstat, so a link is
// listed as a link and never followed), and closing the list sorts the entries by stored name and cleans
// them: folders that other entries lie in, duplicates, non-files and the archive's own files drop out. A
// stored name is the entry's base path (the folder inside the archive) followed by its name from its
// strip offset, normalised. Names are compared byte for byte; the order is case-insensitive with the
// exact bytes breaking ties, one comparison for the sort and for the lookup of members.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QvArcLib {

class CLhaLib;

struct LzFile {
  uint16_t base_index = 0;
  uint16_t flags = 0;  // bits 0-9: strip offset; the rest: kLzFile* flags
  std::string name;
  uint16_t offset() const { return flags & 0x3FF; }
};

inline constexpr uint16_t kLzFileDropped = 0x0400;  // in a name list: a wildcard in a folder part
inline constexpr uint16_t kLzFileWild = 0x0800;
inline constexpr uint16_t kLzFileDot = 0x1000;
inline constexpr uint16_t kLzFileFolder = 0x2000;
inline constexpr uint16_t kLzFileMatched = 0x4000;
inline constexpr uint16_t kLzFileAdded = 0x8000;

// List flags.
inline constexpr uint32_t kLhListSearch = 0x01;
inline constexpr uint32_t kLhListRecurse = 0x02;
inline constexpr uint32_t kLhListKeepPath = 0x04;
inline constexpr uint32_t kLhListFolders = 0x08;
inline constexpr uint32_t kLhListHidden = 0x10;
inline constexpr uint32_t kLhListArchiveOnly = 0x20;
inline constexpr uint32_t kLhListTopLevel = 0x100;

using LzFileVector = std::vector<std::shared_ptr<LzFile>>;

class CLhaList {
 public:
  CLhaList() = default;
  virtual ~CLhaList() = default;
  CLhaList(const CLhaList&) = delete;
  CLhaList& operator=(const CLhaList&) = delete;

  bool init_filelist(uint32_t flags, CLhaLib* lib, const std::string* base, CLhaList* exclude);
  // Adds a spec (or, with none, closes the list); the count found, or -1.
  int add_to_filelist(const std::string* spec, int strip, uint32_t flags, const std::string* base);
  uint64_t get_filelist_size() const { return total_; }
  void free_filelist();

  // The stored name of an entry.
  std::string stored_name(const LzFile& f) const;
  // The first pattern entry that name matches, or none.
  const LzFile* match_file_list(const std::string& name) const;
  // Whether the exclude list given to init_filelist leaves out this stored name.
  bool excluded_name(const std::string& stored) const { return excluded(stored, 0); }
  bool has_wildcards() const;

  virtual void warning(int, const std::string& = {}) {}
  virtual void error(int n, const std::string& = {}) { error_ = n; }
  virtual bool check_abort(bool force) {
    if (force) abort_ = true;
    return abort_;
  }

  LzFileVector bases;
  LzFileVector entries;
  int wildcard_count = 0;
  int error_ = 0;

 private:
  int find_files(const std::string& spec, uint16_t base_index, int strip, uint32_t flags);
  int clean_files();
  int collapse_list();
  int parse_file_list();
  bool excluded(const std::string& path, int strip) const;

  CLhaLib* lib_ = nullptr;
  CLhaList* exclude_ = nullptr;
  uint32_t flags_ = 0;
  uint64_t total_ = 0;
  bool abort_ = false;
};

}  // namespace QvArcLib

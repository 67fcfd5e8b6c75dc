// CLhaLib: the LHA archive engine. It opens, creates and rewrites archives, lists and extracts members,
// and adds, replaces, updates, freshens, moves and deletes them.
//
// An archive is never changed in place: a change reads every member once and writes a complete new
// archive (a temporary file made with O_EXCL and mode 0600, or the new archive of a new-archive
// operation), kept members copied as raw bytes; the temporary replaces the archive by one rename in
// the archive's folder only after it is complete and flushed. Extraction examines every folder it
// passes below the extraction root with lstat (a link is not a folder), creates outputs with
// O_NOFOLLOW, and lets a link member replace only a file or a link, so nothing is written through a
// link that an earlier member made.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "QvArcLib/Lha/CLha.h"
#include "QvArcLib/Lha/CLhaList.h"

namespace QvArcLib {

// Operation flags of add_files.
inline constexpr uint32_t kLhAddNew = 0x10000;
inline constexpr uint32_t kLhAddReplace = 0x20000;
inline constexpr uint32_t kLhAddKeepNewer = 0x40000;
inline constexpr uint32_t kLhAddRemoveSources = 0x80000;
inline constexpr uint32_t kLhAddResetArchiveBit = 0x100000;
inline constexpr uint32_t kLhAddToRecycle = 0x200000;
inline constexpr uint32_t kLhAddExclusive = 0x400000;
// Flags of extract_member.
inline constexpr uint32_t kLhExtractTest = 0x10000;
inline constexpr uint32_t kLhExtractKeepPartial = 0x20000;

class CLhaLib : public CLha {
 public:
  CLhaLib();
  ~CLhaLib() override;

  // Hooks; the base versions do nothing, record errors, or answer go on.
  bool start_indicator(const std::string&, uint64_t, const char*, int) override { return true; }
  bool finish_indicator(const std::string&, const char*) override { return true; }
  bool finish_indicator2(const std::string&, const char*, int) override { return true; }
  bool put_indicator(uint64_t) override { return true; }
  void warning(int, const std::string& = {}, const std::string& = {}) override {}
  void error(int n, const std::string& = {}, const std::string& = {}) override { last_error = n; }
  [[noreturn]] void fatal_error(int n, const std::string& = {}, const std::string& = {}) override {
    last_error = n;
    throw n;
  }
  virtual bool add_notification(const std::string&) { return true; }
  virtual void message(int, const std::string& = {}, const std::string& = {}) {}
  virtual bool move_to_recycle(const std::string&, bool) { return true; }
  virtual bool check_abort(bool force) {
    if (force) abort_ = true;
    return abort_;
  }

  bool open_archive(const std::string& name);
  bool create_archive(const std::string& name);
  bool update_archive(const std::string& name, const std::string& temp_folder);
  bool new_archive(const std::string& name, const std::string& new_name);
  bool close_archive(bool remove);
  bool is_archive(const std::string& name);

  bool read_header(LzHeader& h);
  int64_t seek_header(int64_t pos);
  bool skip_member(const LzHeader& h);
  bool extract_member(const LzHeader& h, const std::string& path, uint32_t flags);

  bool add_files(CLhaList& list, uint32_t flags, int method);
  bool delete_files(CLhaList& list);

  // Full names of the archive being read and of the output being written (empty when none).
  void archive_names(std::string& in, std::string& out) const;
  // Folders at or above this one are taken as they are; below it every folder is examined with lstat.
  void set_extract_root(const std::string& root) { extract_root_ = root; }

  LhError last_error = 0;
  // Called at each stage of a change (1 output made, 2 members written, 3 flushed, 4 replaced).
  std::function<void(int)> stage_hook;

 private:
  struct Member {
    int64_t start = 0;  // first byte of the header
    LzHeader h;
  };
  void begin();
  bool read_member(Member& m);
  // The next header of fp, as get_header, but a damaged archive where get_header sees the end (a zero
  // byte with members after it) or a member whose data runs past the end of the file is error 131.
  bool next_header(LhaFile& fp, LzHeader& h);
  void copy_raw(int64_t from, uint64_t count);
  void copy_stub();
  int add_file_list(uint32_t flags, CLhaList& list);
  int delete_file_list(CLhaList& list);
  const LzFile* search_file_list(const std::string& member, CLhaList& list) const;
  void add_one(LhaFile* file, LzHeader& h);
  bool finish_change(int result, bool message_first);
  int remove_files_in_list(CLhaList& list);
  void fatal_cleanup(bool full);
  void stage(int n) {
    if (stage_hook) stage_hook(n);
  }
  uint64_t extract_as(const LzHeader& h, const std::string& path);
  bool make_parent_path(const std::string& path);
  bool make_folder(const std::string& folder);
  // Finds the first header of the opened archive (after a stub, with warning 140 when asked) and reads
  // from it; 131 when there is none.
  bool start_input(const std::string& name, bool stub_warning);
  bool create_temporary_file(LhaFile& file, const std::string& folder, std::string& name);

  LhaFile archive_;
  LhaFile second_;
  LhaFile* input_ = nullptr;
  LhaFile* output_ = nullptr;
  std::string input_name_, output_name_, archive_path_;
  bool archive_created_ = false;
  bool final_output_ = false;
  bool abort_ = false;
  int64_t first_header_ = 0;
  std::string extract_root_;
};

}  // namespace QvArcLib

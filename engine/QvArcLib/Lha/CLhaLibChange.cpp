// CLhaLib's changes: add_files (add, replace, update, freshen, move, exclusive add) and delete_files.
//
// Both read every member of the archive once, in archive order, and write the new archive as they go:
// kept members are copied as raw bytes (header and data), replaced and new files are encoded, dropped
// members are skipped. A file that compresses to no less than its size is stored instead. Member names
// are looked up in the list's sorted stored names by one binary search each, comparing bytes exactly.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "QvArcLib/Core/ShrReplaceFile.h"
#include "QvArcLib/Lha/CLhaLib.h"
#include "QvArcLib/Lha/LhaPaths.h"

namespace QvArcLib {

namespace {
constexpr uint64_t k4GiB = uint64_t{1} << 32;

// The list marks folders with a trailing slash. It is cut off because lstat on a name ending in a
// slash would follow a link; "/" alone is kept.
std::string DiskPath(const LzFile& f) {
  std::string p = f.name;
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}
}  // namespace

// Seeks by itself, so the position before the call does not matter, and leaves the input just past
// the copied range, which for a whole member is the next header. 150000 bytes go as 65536, 65536
// and 18928. A short read or write is fatal, since the output is then incomplete.
void CLhaLib::copy_raw(int64_t from, uint64_t count) {
  if (input_->Seek(from) != from) fatal_error(14);
  uint8_t buf[65536];
  while (count > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, sizeof buf));
    if (input_->Read(buf, n) != n) fatal_error(14);
    if (output_->Write(buf, n) != n) fatal_error(15);
    count -= static_cast<uint64_t>(n);
  }
}

// Both branches leave the input at the first header, where the member loops have to begin.
void CLhaLib::copy_stub() {
  if (first_header_ > 0) {
    copy_raw(0, static_cast<uint64_t>(first_header_));
  } else {
    input_->Seek(first_header_);
  }
}

bool CLhaLib::read_member(Member& m) {
  // Taken before the header is read: the position afterwards minus start is the header's length,
  // and adding the packed size gives the whole member for copy_raw.
  m.start = input_->Tell();
  return next_header(*input_, m.h);
}

// Works only on a list sorted by stored name, which add_to_filelist does when called with a null
// spec. The match lies in the half-open range from lo to hi; the result still belongs to the list.
const LzFile* CLhaLib::search_file_list(const std::string& member, CLhaList& list) const {
  auto& v = list.entries;
  size_t lo = 0, hi = v.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    int d = name_order(member, list.stored_name(*v[mid]));
    if (d == 0) return v[mid].get();
    if (d < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return nullptr;
}

// The header is written twice, because method, sizes and CRC are known only after encoding. The
// second one overwrites the first in place, so both must have the same length or the data behind
// them would be damaged.
void CLhaLib::add_one(LhaFile* file, LzHeader& h) {
  const int64_t start = output_->Tell();
  write_header(*output_, h);
  if ((h.unix_mode & kLhaTypeMask) == kLhaTypeLink && !quiet) message(155, h.name, h.link_target);
  const uint64_t size = h.unpacked_size;
  // Folders, links and empty files have no data, so their first header is already the final one.
  if (file == nullptr || size == 0) {
    start_indicator(h.name, 0, "Storing", 0);
    finish_indicator2(h.name, "Stored", 100);
    return;
  }
  const int64_t data = output_->Tell();
  uint64_t unpacked = 0, packed = 0;
  char method[5];
  uint32_t crc = encode_lzhuf(*file, *output_, size, unpacked, packed, h.name, method);
  // Method index 0 always ends here, whatever the encoder achieved. Otherwise 1000 bytes packed to
  // 999 stay compressed, and packed to 1000 they are stored.
  if (!(method_index != 0 && packed < unpacked)) {
    // The encoder may stop early; the progress for the rest is added here. After 600 of 1000 bytes
    // that is 400.
    if (unpacked < size) put_indicator(size - unpacked);
    if (file->Seek(0) != 0 || output_->Seek(data) != data) fatal_error(121);
    crc = encode_stored_crc(*file, output_, size, unpacked, packed);
    // The failed attempt may have written more than the stored copy, and its leftover bytes would
    // be read as the next header.
    if (!output_->Truncate()) fatal_error(121);
    std::memcpy(method, "-lh0-", 5);
  }
  std::memcpy(h.method, method, 5);
  h.unpacked_size = unpacked;
  h.packed_size = packed;
  h.crc = crc;
  if (output_->Seek(start) != start) fatal_error(4);
  write_header(*output_, h);
  if (output_->Seek(data + static_cast<int64_t>(packed)) < 0) fatal_error(4);
}

// Bit 1 of the result means that a listed file was dealt with or a member dropped, bit 2 that the
// new archive differs. So 0 leads to error 138, 1 to discarding the temporary, and 3 to replacing
// the archive.
int CLhaLib::add_file_list(uint32_t flags, CLhaList& list) {
  int result = 0;
  // Prepares one file for the archive under a stored name: its header and, for data, its open file.
  auto prepare = [&](const LzFile& f, const std::string& stored, LzHeader& h, LhaFile& file) -> bool {
    const std::string path = DiskPath(f);
    if (!add_notification(path)) fatal_error(120);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      warning(143, path);
      return false;
    }
    // 4294967295 bytes are still accepted, 4294967296 are not; the file is skipped with a warning
    // and the others go on.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) >= k4GiB) {
      warning(148, path);
      return false;
    }
    if (stored.size() >= 1024) {
      warning(141, path);
      return false;
    }
    if (S_ISREG(st.st_mode) && !file.Open(path, LhaFile::kRead)) {
      warning(144, path);
      return false;
    }
    if (!init_header(stored, path, st, h) || header_length(h) == 0) {
      warning(147, path);
      return false;
    }
    return true;
  };
  if (input_) {
    copy_stub();
    Member m;
    while (read_member(m)) {
      const int64_t data = input_->Tell();
      const uint64_t total = static_cast<uint64_t>(data - m.start) + m.h.packed_size;
      LzFile* f = const_cast<LzFile*>(search_file_list(m.h.name, list));
      if (f) {
        // Marked even when replacing is not asked for, so that the pass for new files below does
        // not add a second member of this name.
        f->flags |= kLzFileMatched;
        if (flags & kLhAddReplace) {
          struct stat st {};
          const std::string path = DiskPath(*f);
          // Equal times count as up to date. If the file cannot be examined, the test fails and
          // prepare reports it.
          if ((flags & kLhAddKeepNewer) && ::lstat(path.c_str(), &st) == 0 && m.h.mtime >= st.st_mtime) {
            copy_raw(m.start, total);
            result |= 1;
            // The archive already holds this file, so a move may remove the source just as if it
            // had been added now.
            f->flags |= kLzFileAdded;
            continue;
          }
          LzHeader h;
          LhaFile file;
          // The old member is kept when its replacement cannot be prepared, and without
          // kLzFileAdded the source is not removed either.
          if (!prepare(*f, m.h.name, h, file)) {
            copy_raw(m.start, total);
            continue;
          }
          // The replaced member's data is passed over here, since no copy_raw moves the input to
          // the next header.
          input_->Seek(data + static_cast<int64_t>(m.h.packed_size));
          add_one(file.IsOpen() ? &file : nullptr, h);
          f->flags |= kLzFileAdded;
          result = 3;
          continue;
        }
      } else if (flags & kLhAddExclusive) {
        start_indicator(m.h.name, m.h.packed_size, "Deleting", 0);
        input_->Seek(data + static_cast<int64_t>(m.h.packed_size));
        finish_indicator(m.h.name, "Deleted");
        result = 3;
        continue;
      }
      copy_raw(m.start, total);
    }
    // The loop also ends on a damaged archive. Returning before the end mark lets add_files give
    // up with the old archive still in place.
    if (last_error) return result;
  }
  if (flags & kLhAddNew) {
    for (auto& e : list.entries) {
      if (e->flags & kLzFileMatched) continue;
      LzHeader h;
      LhaFile file;
      if (!prepare(*e, list.stored_name(*e), h, file)) continue;
      add_one(file.IsOpen() ? &file : nullptr, h);
      e->flags |= kLzFileAdded;
      result = 3;
    }
  }
  if (!output_->PutChar(0)) fatal_error(4);
  return result;
}

// The order matters: the output is flushed first, then the old archive is closed, and only then
// replaced. output_ is cleared at the end so that close_archive and the destructor do not delete
// the result.
bool CLhaLib::finish_change(int result, bool message_first) {
  if (!output_->Sync()) {
    error(130);
    return false;
  }
  stage(3);
  archive_.Close();
  input_ = nullptr;
  if (message_first) message(156);
  if (output_ == &second_) {
    if (!second_.Close()) {
      error(130);
      return false;
    }
    if (!final_output_) {
      // When nothing changed, the copy holds nothing new, so it is deleted and the old archive is
      // not touched.
      if (result & 2) {
        message(157);
        std::string now = output_name_;
        if (ShrReplaceOldFile(archive_path_, now) != kShrReplaced) {
          // The old archive is whole; the new copy, wherever it got to, goes.
          if (now != archive_path_) ::unlink(now.c_str());
          output_ = nullptr;
          error(139);
          return false;
        }
      } else {
        ::unlink(output_name_.c_str());
      }
    }
  } else if (!archive_.Close()) {
    error(130);
    return false;
  }
  output_ = nullptr;
  archive_created_ = false;
  if (!message_first) message(156);
  stage(4);
  return true;
}

int CLhaLib::remove_files_in_list(CLhaList& list) {
  std::vector<LzFile*> v;
  for (auto& e : list.entries) v.push_back(e.get());
  std::stable_sort(v.begin(), v.end(),
                   [](const LzFile* a, const LzFile* b) { return name_order(a->name, b->name) < 0; });
  int count = 0;
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    LzFile& e = **it;
    if (!(e.flags & kLzFileAdded)) continue;
    const std::string path = DiskPath(e);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      warning(149, path);
    } else if (S_ISDIR(st.st_mode)) {
      if (!move_to_recycle(path, true))
        warning(150, path);
      else
        ++count;
    } else {
      if (!move_to_recycle(path, false))
        warning(151, path);
      else
        ++count;
    }
    // Stopping leaves the remaining sources on disk; the -1 becomes error 120 in add_files.
    if (check_abort(false)) return -1;
  }
  return count;
}

bool CLhaLib::add_files(CLhaList& list, uint32_t flags, int method) {
  begin();
  method_index = method;
  if (!output_) {
    error(126);
    return false;
  }
  int result = 0;
  try {
    result = add_file_list(flags, list);
    stage(2);
  } catch (int) {
    fatal_cleanup(true);
    return false;
  }
  if (!(result & 1)) error(138);
  // output_ is still set on this return, so close_archive(true) or the destructor removes the
  // unfinished output.
  if (last_error) return false;
  if (!finish_change(result, false)) return false;
  // Sources go only after finish_change has succeeded, so no file is removed before the archive
  // holding it is in place.
  if (flags & kLhAddRemoveSources) {
    message(158);
    if (remove_files_in_list(list) < 0) {
      // The archive already holds the change; only the removal stopped.
      last_error = 120;
      return false;
    }
  }
  return true;
}

int CLhaLib::delete_file_list(CLhaList& list) {
  int result = 0;
  copy_stub();
  // The two flags avoid useless work: with 3 entries of which 1 is a pattern both tests run, with
  // patterns alone the binary search is skipped. wildcard_count comes from parse_file_list, so the
  // list must be completed first.
  const bool plain = list.wildcard_count < static_cast<int>(list.entries.size());
  const bool wild = list.has_wildcards();
  Member m;
  while (read_member(m)) {
    const int64_t data = input_->Tell();
    const uint64_t total = static_cast<uint64_t>(data - m.start) + m.h.packed_size;
    bool drop = false;
    if (plain) {
      const LzFile* f = search_file_list(m.h.name, list);
      // The search compares plain text and can hit a pattern spelled like the member; such an
      // entry is left to the pattern test below.
      if (f && !(f->flags & kLzFileWild)) drop = !list.excluded_name(m.h.name);
    }
    if (!drop && wild && list.match_file_list(m.h.name)) drop = !list.excluded_name(m.h.name);
    if (drop) {
      start_indicator(m.h.name, m.h.packed_size, "Deleting", 0);
      input_->Seek(data + static_cast<int64_t>(m.h.packed_size));
      finish_indicator(m.h.name, "Deleted");
      result = 3;
      continue;
    }
    copy_raw(m.start, total);
  }
  if (last_error) return result;
  if (!output_->PutChar(0)) fatal_error(4);
  return result;
}

bool CLhaLib::delete_files(CLhaList& list) {
  begin();
  if (!output_) {
    error(126);
    return false;
  }
  if (!input_) {
    // An archive that does not exist holds nothing to delete; nothing is created for it.
    error(138);
    return false;
  }
  int result = 0;
  try {
    result = delete_file_list(list);
    stage(2);
  } catch (int) {
    fatal_cleanup(true);
    return false;
  }
  // No member matched, so the archive stays as it is and the caller gets 138 instead of an
  // identical copy.
  if (!(result & 1)) error(138);
  if (last_error) return false;
  return finish_change(result, true);
}

}  // namespace QvArcLib

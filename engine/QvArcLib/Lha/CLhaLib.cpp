// CLhaLib: opening, creating and closing archives, temporary files, reading and extraction (the changes
// are in CLhaLibChange.cpp).
#include "QvArcLib/Lha/CLhaLib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "QvArcLib/Core/ShrReplaceFile.h"
#include "QvLib/FidString.h"
#include "QvLib/QvPlatform.h"

namespace QvArcLib {

namespace {

// Only the folder goes through realpath; the last component stays as named, so a file that does
// not exist yet also gets a full name. When the folder cannot be resolved, the lexical form is
// returned: in /home/u, a/../x.lzh gives /home/u/x.lzh.
std::string FullPath(const std::string& name) {
  if (name.empty()) return name;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(name, ec);
  if (ec) return name;
  std::string s = p.lexically_normal().string();
  // The real folder, so that two names of one file compare equal.
  std::string folder = s.substr(0, s.rfind('/') == 0 ? 1 : s.rfind('/'));
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real) {
    // A root folder is replaced by nothing, so that a file directly in it becomes /x.lzh and not
    // //x.lzh.
    std::string r(real);
    free(real);
    s = (r == "/" ? "" : r) + s.substr(s.rfind('/'));
  }
  return s;
}

// Judges the last failed call by errno, so it has to be asked before another call can overwrite
// errno.
bool Denied() { return errno == EACCES || errno == EPERM || errno == EROFS; }

}  // namespace

CLhaLib::CLhaLib() = default;

// Removes an output that was never finished. finish_change clears output_ when it succeeds, so a
// completed archive survives this.
CLhaLib::~CLhaLib() { close_archive(true); }

void CLhaLib::begin() {
  last_error = 0;
  abort_ = false;
}

void CLhaLib::archive_names(std::string& in, std::string& out) const {
  in = input_ ? input_name_ : std::string();
  out = output_ ? output_name_ : std::string();
}

bool CLhaLib::open_archive(const std::string& name) {
  begin();
  archive_path_ = FullPath(name);
  if (archive_path_.size() >= 1024) {
    error(123, name);
    return false;
  }
  if (!archive_.Open(archive_path_, LhaFile::kRead)) {
    error(Denied() ? 127 : 124, name);
    return false;
  }
  return start_input(name, false);
}

// input_ is set only once a header has been found, so a non-null input_ means an archive that
// members can be read from. On failure the file is closed again and input_ is left as it was.
bool CLhaLib::start_input(const std::string& name, bool stub_warning) {
  if (seek_lha_header(archive_) < 0) {
    archive_.Close();
    error(131, name);
    return false;
  }
  // Everything before this offset is a stub that copy_stub carries over unchanged into a rewritten
  // archive; 0 means there is none.
  first_header_ = archive_.Tell();
  if (stub_warning && first_header_ != 0) warning(140, name);
  input_ = &archive_;
  input_name_ = archive_path_;
  return true;
}

// Here archive_ itself is the output, with no temporary behind it. archive_created_ records that,
// so that fatal_cleanup deletes the half-written file.
bool CLhaLib::create_archive(const std::string& name) {
  begin();
  archive_path_ = FullPath(name);
  if (archive_path_.size() >= 1024) {
    error(123, name);
    return false;
  }
  if (!archive_.Open(archive_path_, LhaFile::kCreate)) {
    // Error 128 is for a file that exists but cannot be written; when there is no such file, the
    // refusal came from its surroundings and 127 is given.
    if (Denied())
      error(::access(archive_path_.c_str(), W_OK) != 0 && ::access(archive_path_.c_str(), F_OK) == 0 ? 128 : 127, name);
    else
      error(125, name);
    return false;
  }
  archive_created_ = true;
  output_ = &archive_;
  output_name_ = archive_path_;
  return true;
}

bool CLhaLib::create_temporary_file(LhaFile& file, const std::string& folder, std::string& name) {
  // The suffix adds 10 characters, so the longest accepted folder, 1013, gives a name of 1023,
  // still below the limit of 1024 used for archive names.
  if (folder.size() >= 1014) return false;
  QvLib::FidString templ((folder + "/lhaXXXXXX").c_str());
  if (QvLib::QvMkTemp(templ) != 0) return false;
  name = FullPath(std::string(templ.Utf8()));
  if (!file.Open(name, LhaFile::kReadWrite)) {
    ::unlink(name.c_str());
    return false;
  }
  return true;
}

// Ends with the old archive as input and a temporary as output. For an archive that does not exist
// input_ stays null, which add_file_list takes as no members to copy and delete_files as nothing
// to delete.
bool CLhaLib::update_archive(const std::string& name, const std::string& temp_folder) {
  begin();
  archive_path_ = FullPath(name);
  if (archive_path_.size() >= 1024) {
    error(123, name);
    return false;
  }
  // An archive that does not exist yet is read as an empty one: nothing is created until the new
  // archive is complete.
  if (archive_.Open(archive_path_, LhaFile::kRead)) {
    if (!start_input(name, true)) return false;
  } else if (errno != ENOENT) {
    error(Denied() ? 127 : 126, name);
    return false;
  } else if (::access(ShrFolderOf(archive_path_).c_str(), F_OK) != 0) {
    error(124, name);
    return false;
  }
  // Without a folder from the caller the temporary is made beside the archive, where the finished
  // copy has to end up anyway.
  std::string folder = temp_folder.empty() ? ShrFolderOf(archive_path_) : temp_folder;
  std::string tmp;
  if (!create_temporary_file(second_, folder, tmp)) {
    archive_.Close();
    input_ = nullptr;
    error(129, folder);
    return false;
  }
  output_ = &second_;
  output_name_ = tmp;
  // Tells finish_change that the output is only a temporary, which must either replace the archive
  // or be deleted.
  final_output_ = false;
  stage(1);
  return true;
}

bool CLhaLib::new_archive(const std::string& name, const std::string& new_name) {
  begin();
  archive_path_ = FullPath(name);
  if (!archive_.Open(archive_path_, LhaFile::kRead)) {
    error(Denied() ? 127 : 124, name);
    return false;
  }
  if (!start_input(name, true)) return false;
  std::string full = FullPath(new_name);
  if (!second_.Open(full, LhaFile::kCreate)) {
    archive_.Close();
    input_ = nullptr;
    error(125, new_name);
    return false;
  }
  output_ = &second_;
  output_name_ = full;
  // The output already has its final name, so finish_change leaves it there and the archive that
  // was read stays untouched.
  final_output_ = true;
  return true;
}

// With remove set, an output still pending is deleted after it is closed. Once finish_change has
// succeeded output_ is null, so the same call only closes files.
bool CLhaLib::close_archive(bool remove) {
  if (output_) {
    output_->Close();
    if (remove && !output_name_.empty()) ::unlink(output_name_.c_str());
    output_ = nullptr;
  }
  second_.Close();
  archive_.Close();
  input_ = nullptr;
  archive_created_ = false;
  return true;
}

bool CLhaLib::is_archive(const std::string& name) {
  begin();
  // A local file is used, so the position in an archive already open in this object is not
  // disturbed; last_error, however, is reset.
  LhaFile f;
  if (!f.Open(FullPath(name), LhaFile::kRead)) {
    error(124, name);
    return false;
  }
  if (seek_lha_header(f) != 1) {
    error(131, name);
    return false;
  }
  return true;
}

// False means either the end of the archive or a failure; the caller tells them apart by
// last_error, which is 0 at the end. The int thrown by fatal_error is caught here, after it has
// been recorded there.
bool CLhaLib::read_header(LzHeader& h) {
  begin();
  if (!input_) {
    error(124);
    return false;
  }
  try {
    return next_header(*input_, h);
  } catch (int) {
    return false;
  }
}

bool CLhaLib::next_header(LhaFile& fp, LzHeader& h) {
  // The earlier error is set aside so that a failure of this header can be recognized, and put
  // back if the header is read without one. Otherwise an old error would look like damage in this
  // member.
  const LhError before = last_error;
  last_error = 0;
  const bool read = get_header(fp, h);
  const bool failed = last_error != 0;
  if (!failed) last_error = before;
  if (read) {
    // The member's data must lie inside the file; a size past its end is a damaged header, not the end.
    const int64_t size = fp.Size(), at = fp.Tell();
    // With a file of 1000 bytes and the data starting at 900, a packed size of 100 is accepted and
    // 101 gives error 131.
    if (size < 0 || at < 0 || h.packed_size > static_cast<uint64_t>(size - at)) {
      error(131, h.name);
      return false;
    }
    return true;
  }
  if (failed) return false;
  // A zero byte ends the archive only when no member follows it: one that does means a size field
  // led the walk off its headers.
  if (header_follows(fp)) error(131);
  return false;
}

// Returns the position before the move, so a caller can come back to it later; a negative pos only
// asks for the position.
int64_t CLhaLib::seek_header(int64_t pos) {
  if (!input_) return -1;
  const int64_t at = input_->Tell();
  if (pos >= 0) input_->Seek(pos);
  return at;
}

// Expects the input to stand at the member's data, where read_header leaves it. The size is
// compared with what is left of the file before it is cast, so the cast cannot overflow.
bool CLhaLib::skip_member(const LzHeader& h) {
  const int64_t size = input_ ? input_->Size() : -1, at = input_ ? input_->Tell() : -1;
  if (size < 0 || at < 0 || h.packed_size > static_cast<uint64_t>(size - at) ||
      input_->Seek(static_cast<int64_t>(h.packed_size), SEEK_CUR) < 0) {
    error(131);
    return false;
  }
  return true;
}

// ---- extraction ----

bool CLhaLib::make_folder(const std::string& folder) {
  // Walk the folder's components; those below the root must be real folders (lstat), made if missing.
  std::string path;
  size_t i = 0;
  const std::string& root = extract_root_;
  while (i <= folder.size()) {
    size_t j = folder.find('/', i);
    if (j == std::string::npos) j = folder.size();
    std::string comp = folder.substr(i, j - i);
    i = j + 1;
    // A leading slash makes the path absolute; doubled or trailing slashes add nothing.
    if (comp.empty()) {
      if (path.empty()) path.assign(1, '/');
      continue;
    }
    path = (path.empty() || path == "/") ? path + comp : path + "/" + comp;
    // With the root /out, /out/a is examined with lstat, while /out itself and /outer are not
    // below it and go through stat. With an empty root every component is examined.
    const bool checked = root.empty() || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                                          (root.back() == '/' || path[root.size()] == '/'));
    struct stat st {};
    if ((checked ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;  // a file, or a link where a folder must be
      continue;
    }
    // EEXIST is accepted because someone else may create the folder between the two calls; the
    // lstat that follows decides whether it really is one.
    if (errno != ENOENT || (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)) return false;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

bool CLhaLib::make_parent_path(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  return make_folder(path.substr(0, slash));
}

// Returns the packed bytes consumed, and 0 for links and folders, which extract_member does not
// check against the packed size. The link type is tested before method index 11, so a member
// having both becomes a link.
uint64_t CLhaLib::extract_as(const LzHeader& h, const std::string& path) {
  const int method = LhaMethodToIndex(h.method);
  if (method < 0) {
    error(132, std::string(h.method, 5), path);
    return 0;
  }
  const uint16_t type = h.unix_mode & kLhaTypeMask;
  if (method == 11 || type != kLhaTypeFile) {
    if (type == kLhaTypeLink) {
      if (test_only) return 0;
      if (!quiet) message(154, path, h.link_target);
      struct stat st {};
      bool ok = make_parent_path(path);
      if (ok && ::lstat(path.c_str(), &st) == 0) {
        // A link replaces a file or a link, never a folder.
        ok = !S_ISDIR(st.st_mode) && ::unlink(path.c_str()) == 0;
      }
      if (!ok || ::symlink(h.link_target.c_str(), path.c_str()) != 0) {
        if (!quiet) warning(152, path, h.link_target);
      }
      return 0;
    }
    if (type == kLhaTypeDir || method == 11) {
      if (test_only) return 0;
      std::string folder = path;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      if (!make_folder(folder)) error(136, path);
      return 0;
    }
    error(137, path);
    return 0;
  }
  uint64_t read = 0;
  uint32_t crc;
  if (test_only) {
    // The flags belong to the object and outlive this member, so they are restored on the throwing
    // path as well.
    const bool q = quiet, v = verbose;
    quiet = true;
    verbose = false;
    try {
      crc = decode_lzhuf(*input_, nullptr, h.unpacked_size, h.packed_size, path, method, read);
    } catch (...) {
      quiet = q;
      verbose = v;
      throw;
    }
    quiet = q;
    verbose = v;
  } else {
    LhaFile out;
    if (path.size() >= PATH_MAX) {
      error(123, path);
      return 0;
    }
    if (!make_parent_path(path)) {
      error(136, path);
      return 0;
    }
    if (!out.Open(path, LhaFile::kCreateNoFollow)) {
      error(134, path);
      return 0;
    }
    crc = decode_lzhuf(*input_, &out, h.unpacked_size, h.packed_size, path, method, read);
    // Data may fail to reach the disk as late as the close, so its result counts as part of the
    // writing.
    if (!out.Close()) {
      error(135, path);
      return read;
    }
  }
  // Only the low 16 bits count: 0x1BB3D and 0xBB3D are taken as equal.
  if (h.has_crc && (crc & 0xFFFF) != (h.crc & 0xFFFF)) error(133, path);
  return read;
}

bool CLhaLib::extract_member(const LzHeader& h, const std::string& path, uint32_t flags) {
  begin();
  if (!input_) {
    error(124);
    return false;
  }
  test_only = (flags & kLhExtractTest) != 0;
  const int64_t pos = input_->Tell();
  uint64_t read = 0;
  bool fatal = false;
  try {
    read = extract_as(h, path);
  } catch (int) {
    fatal = true;
  }
  const int method = LhaMethodToIndex(h.method);
  const bool has_data = method >= 0 && method != 11 && (h.unix_mode & kLhaTypeMask) == kLhaTypeFile;
  // Missing data can go unreported by the decoder, so the consumed count must equal the packed
  // size; a mismatch without any other error becomes 133.
  const bool ok = !fatal && last_error == 0 && (!has_data || read == h.packed_size);
  if (!ok) {
    if (last_error == 0) last_error = 133;
    // The decoder may have stopped anywhere in the data; moving to its end lets the next
    // read_header find the following member.
    input_->Seek(pos + static_cast<int64_t>(h.packed_size));
    // Errors 123, 134 and 136 arise before the output has been opened, so whatever stands at that
    // path was not written here and is left alone.
    if (!test_only && has_data && !(flags & kLhExtractKeepPartial) && last_error != 123 && last_error != 134 && last_error != 136)
      ::unlink(path.c_str());
  }
  test_only = false;
  // Error 120, also raised when add_notification refuses a file, goes on to the caller as an
  // exception; other fatal errors fail only this member.
  if (fatal && last_error == 120) throw 120;
  return ok;
}

void CLhaLib::fatal_cleanup(bool full) {
  if (!full) return;
  archive_.Close();
  // Only a file made by create_archive is deleted here; an archive opened for reading is never
  // removed. A temporary or new archive in second_ is handled below.
  if (archive_created_) ::unlink(archive_path_.c_str());
  if (output_ == &second_ || final_output_ || output_) {
    second_.Close();
    if (output_ && !output_name_.empty() && output_ != &archive_) ::unlink(output_name_.c_str());
  }
  output_ = nullptr;
  input_ = nullptr;
}

}  // namespace QvArcLib

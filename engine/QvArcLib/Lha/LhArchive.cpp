// LhArchive and LhList: the public operations over LhaLib and LhaList, each turning a false answer of
// the library into a thrown LhError with the library's last error code.
#include "QvArcLib/Lha/LhArchive.h"

#include <cstring>

#include "QvArcLib/Lha/LhaLib.h"

namespace QvArcLib {

namespace {

// Turns the library's true-or-false answers into exceptions and copies headers between the public
// and the library form. A header filled by ReadHeader passes through ToPublic, and comes back
// through ToLibrary when the caller skips or extracts that member. LhArchive reports errors from
// its LhaLib, while LhList keeps a separate error in its own LhaList. AddFiles and DeleteFiles
// join the two by handing the list's library object to the archive's.
void ToPublic(const LzHeader& z, LhHeader& h) {
  h = LhHeader();
  h.creation_time = z.creation_time;
  h.last_write_time = z.last_write_time;
  h.last_access_time = z.last_access_time;
  h.header_size = z.header_size;
  h.level = z.level;
  h.attribute = z.attribute;
  h.packed_size = z.packed_size;
  h.unpacked_size = z.unpacked_size;
  h.crc = z.crc;
  h.has_crc = z.has_crc;
  int m = LhaMethodToIndex(z.method);
  // An id missing from the table becomes 12, one past the last valid index, and its five
  // characters are not kept.
  h.method_index = m < 0 ? 12 : m;
  h.unix_mode = z.unix_mode;
  h.has_unix_mode = z.has_unix_mode;
  h.mtime = z.mtime;
  h.name = z.name;
  h.link_target = z.link_target;
}

void ToLibrary(const LhHeader& h, LzHeader& z) {
  z = LzHeader();
  z.creation_time = h.creation_time;
  z.last_write_time = h.last_write_time;
  z.last_access_time = h.last_access_time;
  z.header_size = h.header_size;
  z.level = static_cast<uint8_t>(h.level);
  // Only the low eight bits survive: 0x120 becomes 0x20.
  z.attribute = static_cast<uint8_t>(h.attribute);
  z.packed_size = h.packed_size;
  z.unpacked_size = h.unpacked_size;
  z.crc = h.crc;
  z.has_crc = h.has_crc != 0;
  // Index 5 copies "-lh5-" without a terminator. Index 12 or any value out of range leaves the
  // method as LzHeader() set it.
  if (h.method_index >= 0 && h.method_index < kLhaMethodCount) std::memcpy(z.method, kLhaMethods[h.method_index], 5);
  z.unix_mode = h.unix_mode;
  z.has_unix_mode = h.has_unix_mode != 0;
  z.mtime = h.mtime;
  z.name = h.name;
  z.link_target = h.link_target;
}

}  // namespace

LhArchive::LhArchive(const std::string& name) : name_(name) {
  // The limit counts bytes, not characters: 1024 pass and 1025 throw.
  if (name.size() > 1024) throw LhError{123};
  // The library object keeps this pointer for its hooks, so an LhArchive must stay at one address;
  // copying is deleted.
  lib_ = std::make_unique<LhaLib>(this);
}

// Hooks called during this close reach the base versions in LhArchive, because any subclass part
// is already destroyed.
LhArchive::~LhArchive() { lib_->close_archive(true); }

LhError LhArchive::GetLastError() const { return lib_->last_error; }

void LhArchive::Check(bool ok) {
  if (!ok) throw LhError{lib_->last_error};
}

void LhArchive::OpenArchive() { Check(lib_->open_archive(name_)); }
void LhArchive::CreateArchive() { Check(lib_->create_archive(name_)); }
void LhArchive::UpdateArchive(const std::string& temp_folder) { Check(lib_->update_archive(name_, temp_folder)); }
void LhArchive::NewArchive(const std::string& new_name) { Check(lib_->new_archive(name_, new_name)); }
void LhArchive::CloseArchive(bool remove) { lib_->close_archive(remove); }
// False is an ordinary answer here, so it does not go through Check.
bool LhArchive::IsArchive() { return lib_->is_archive(name_); }
void LhArchive::SetExtractRoot(const std::string& root) { lib_->set_extract_root(root); }

bool LhArchive::ReadHeader(LhHeader& h) {
  LzHeader z;
  if (lib_->read_header(z)) {
    ToPublic(z, h);
    return true;
  }
  // A false answer with last_error at 0 is the end of the archive; with any other value Check
  // throws it.
  Check(lib_->last_error == 0);
  return false;
}

int64_t LhArchive::SeekHeader(int64_t pos) { return lib_->seek_header(pos); }

void LhArchive::SkipMember(const LhHeader& h) {
  LzHeader z;
  // The library works on a rebuilt copy, so whatever it changes in z does not reach the caller's
  // header.
  ToLibrary(h, z);
  Check(lib_->skip_member(z));
}

void LhArchive::ExtractMember(const LhHeader& h, const std::string& path, uint32_t flags) {
  LzHeader z;
  ToLibrary(h, z);
  Check(lib_->extract_member(z, path, flags));
}

void LhArchive::AddFiles(LhList& list, uint32_t flags, LhCompMethod method) {
  Check(lib_->add_files(list.List(), flags, method));
}

void LhArchive::DeleteFiles(LhList& list) { Check(lib_->delete_files(list.List())); }

LhList::LhList(uint32_t flags, const std::string* base, LhList* exclude) : list_(std::make_unique<LhaList>(this)) {
  // A throw here skips ~LhList, but list_ is already constructed and frees its object.
  if (!list_->init_filelist(flags, nullptr, base, exclude ? &exclude->List() : nullptr)) throw LhError{list_->error_};
}

LhList::LhList(LhArchive& archive, uint32_t flags, const std::string* base, LhList* exclude)
    : list_(std::make_unique<LhaList>(this)) {
  if (!list_->init_filelist(flags, &archive.Library(), base, exclude ? &exclude->List() : nullptr))
    throw LhError{list_->error_};
}

LhList::~LhList() = default;

int LhList::Add(const std::string* name, int strip, uint32_t flags) { return Add(name, nullptr, strip, flags); }

int LhList::Add(const std::string* name, const std::string* base, int strip, uint32_t flags) {
  int n = list_->add_to_filelist(name, strip, flags, base);
  // A negative count is a failure. If the list recorded no code, 120 stands in, so the thrown
  // error is never 0.
  if (n < 0) throw LhError{list_->error_ ? list_->error_ : 120};
  return n;
}

uint64_t LhList::Size() const { return list_->get_filelist_size(); }
LhError LhList::GetLastError() const { return list_->error_; }

}  // namespace QvArcLib

// CLhaList (see CLhaList.h).
#include "QvArcLib/Lha/CLhaList.h"

#include <sys/stat.h>

#include <algorithm>

#include "QvArcLib/Lha/CLhaLib.h"
#include "QvArcLib/Lha/LhaPaths.h"
#include "QvLib/FidString.h"
#include "QvLib/QvFindFile.h"

namespace QvArcLib {

bool CLhaList::init_filelist(uint32_t flags, CLhaLib* lib, const std::string* base, CLhaList* exclude) {
  error_ = 0;
  abort_ = false;
  // The limit leaves room for the slash added below: 1022 characters become 1023.
  if (base && base->size() >= 1023) {
    error(123, *base);
    return false;
  }
  bases.clear();
  entries.clear();
  total_ = 0;
  lib_ = lib;
  exclude_ = exclude;
  flags_ = flags;
  wildcard_count = 0;
  // The list's own base comes first: an entry added without a base of its own is stored below it, not
  // below the base of whichever entry came first.
  auto b = std::make_shared<LzFile>();
  if (base && !base->empty()) {
    b->name = normalize_path(base->substr(skip_drive_unc(*base)));
    if (!b->name.empty()) add_trail_slash(b->name);
  }
  // The offset shares the flags word with the kLzFile marks, so it is capped at 1023, the largest
  // value of its ten bits.
  b->flags = static_cast<uint16_t>(std::min<size_t>(b->name.size(), 0x3FF));
  bases.push_back(b);
  return true;
}

void CLhaList::free_filelist() {
  error_ = 0;
  abort_ = false;
  bases.clear();
  entries.clear();
}

std::string CLhaList::stored_name(const LzFile& f) const {
  const std::string& base = f.base_index < bases.size() ? bases[f.base_index]->name : std::string();
  return normalize_path(base + f.name.substr(std::min<size_t>(f.offset(), f.name.size())));
}

// Tries the pattern entries in list order and returns the first match. Plain names are ignored
// here; callers look those up separately.
const LzFile* CLhaList::match_file_list(const std::string& name) const {
  for (const auto& e : entries) {
    if (!(e->flags & kLzFileWild)) continue;
    const std::string& base = e->base_index < bases.size() ? bases[e->base_index]->name : std::string();
    std::string rest = e->name.substr(std::min<size_t>(e->offset(), e->name.size()));
    if (base.size() + rest.size() > 1023) continue;
    if (w32patmatch(normalize_path(base + rest), name, (e->flags & kLzFileDot) != 0)) return e.get();
  }
  return nullptr;
}

bool CLhaList::has_wildcards() const {
  for (const auto& e : entries)
    if (e->flags & kLzFileWild) return true;
  return false;
}

// The path is cut by strip first, so that it is compared in the form of a stored name. The exclude
// list must have been completed by parse_file_list, which sets the mark that separates patterns
// from plain names.
bool CLhaList::excluded(const std::string& path, int strip) const {
  if (!exclude_ || exclude_->entries.empty()) return false;
  std::string rel = normalize_path(path.substr(std::min<size_t>(static_cast<size_t>(strip), path.size())));
  if (exclude_->match_file_list(rel)) return true;
  // Plain names exclude exactly that stored name.
  for (const auto& e : exclude_->entries)
    if (!(e->flags & kLzFileWild) && exclude_->stored_name(*e) == rel) return true;
  return false;
}

// Entries are added one call at a time, and a last call with a null spec completes the list.
// Returns the number of entries, or -1 on an error or a stop; a spec skipped with a warning gives
// 0.
int CLhaList::add_to_filelist(const std::string* spec, int strip, uint32_t flags, const std::string* base) {
  if (spec == nullptr) {
    // The binary search in search_file_list and the merging in collapse_list both depend on this
    // order. The sort is stable, so among equal stored names the one added first stays first.
    std::stable_sort(entries.begin(), entries.end(),
                     [this](const auto& a, const auto& b) { return name_order(stored_name(*a), stored_name(*b)) < 0; });
    if (flags_ & kLhListSearch) return clean_files();
    return parse_file_list();
  }
  flags |= flags_;
  error_ = 0;
  abort_ = false;
  std::string bp;
  if (base && !base->empty())
    bp = *base;
  else if (!bases.empty())
    bp = bases.front()->name;
  if (bp.size() > 1022) {
    error(123, bp);
    return -1;
  }
  bp = normalize_path(bp.substr(skip_drive_unc(bp)));
  if (!bp.empty()) add_trail_slash(bp);
  uint16_t index = 0;
  // Entries refer to their base by index, so one already known is reused and its index stays valid
  // while the list grows.
  auto it = std::find_if(bases.begin(), bases.end(), [&](const auto& b) { return b->name == bp; });
  if (it == bases.end()) {
    auto b = std::make_shared<LzFile>();
    b->name = bp;
    b->flags = static_cast<uint16_t>(std::min<size_t>(bp.size(), 0x3FF));
    bases.push_back(b);
    index = static_cast<uint16_t>(bases.size() - 1);
  } else {
    index = static_cast<uint16_t>(it - bases.begin());
  }
  if (strip < 0) strip = 0;
  if (static_cast<size_t>(strip) < spec->size()) strip += static_cast<int>(skip_drive_unc(spec->substr(strip)));
  // Only this first call carries kLhListTopLevel; find_files clears it when it descends.
  if (flags & kLhListSearch) return find_files(*spec, index, strip, flags | kLhListTopLevel);
  std::string name = spec->substr(std::min<size_t>(static_cast<size_t>(strip), spec->size()));
  if (name.size() >= 1024) {
    warning(141, *spec);
    return 0;
  }
  auto e = std::make_shared<LzFile>();
  e->base_index = index;
  e->name = name;
  entries.push_back(e);
  return 1;
}

int CLhaList::find_files(const std::string& spec, uint16_t base_index, int strip, uint32_t flags) {
  if (spec.size() >= 1024) {
    warning(141, spec);
    return 0;
  }
  size_t cut = spec.find_last_of("/:\\");
  std::string folder = cut == std::string::npos ? std::string() : spec.substr(0, cut + 1);
  std::string pattern = cut == std::string::npos ? spec : spec.substr(cut + 1);
  const bool wild = spec.find_first_of("*?") != std::string::npos;
  int count = 0;
  {
    // The inner block ends this search before the recursion below starts others.
    QvLib::QvFindFile ff(QvLib::FidString(spec.c_str()));
    QvLib::FidString found;
    while (ff.FindTheNextFile(found)) {
      // A link to a folder does not count as a folder: it is listed as a link and not entered, so
      // a link that leads back up cannot cause an endless descent.
      const bool dir = ff.IsDirectory() && !ff.IsSymlink();
      if (dir && !(flags & kLhListFolders)) continue;
      if ((ff.IsHidden() || ff.IsSystem()) && !(flags & kLhListHidden)) continue;
      if ((flags & kLhListArchiveOnly) && (dir || !ff.IsArchive())) continue;
      std::string name(found.Utf8());
      std::string path = folder + name + (dir ? "/" : "");
      if (path.size() >= 1024) {
        warning(142, name);
        continue;
      }
      if (excluded(path, strip)) continue;
      auto e = std::make_shared<LzFile>();
      e->base_index = base_index;
      // With the path kept the stored name starts at strip, otherwise after the folder. For
      // a/b/c.txt and strip 0 that gives a/b/c.txt or just c.txt.
      size_t off = (flags & kLhListKeepPath) ? static_cast<size_t>(strip)
                                             : (dir ? path.size() - name.size() - 1 : folder.size());
      if (!(flags & kLhListKeepPath) && dir) off = folder.size();
      e->flags = static_cast<uint16_t>(std::min<size_t>(off, 0x3FF));
      e->name = path;
      entries.push_back(e);
      total_ += ff.GetFileSize();
      ++count;
    }
  }
  if (wild) {
    if (flags & kLhListRecurse) {
      if (check_abort(false)) return -1;
      // Subfolders are searched with * because the pattern is meant for the files: *.txt would
      // miss a folder named docs.
      std::string dirspec = folder + "*";
      QvLib::QvFindFile ff(QvLib::FidString(dirspec.c_str()));
      QvLib::FidString found;
      std::vector<std::string> subs;
      while (ff.FindTheNextFile(found)) {
        if (!ff.IsDirectory() || ff.IsSymlink()) continue;
        if ((ff.IsHidden() || ff.IsSystem()) && !(flags & kLhListHidden)) continue;
        subs.emplace_back(found.Utf8());
      }
      for (const auto& sub : subs) {
        if (folder.size() + sub.size() + 1 + pattern.size() >= 1024) {
          warning(146, sub);
          continue;
        }
        int n = find_files(folder + sub + "/" + pattern, base_index, strip, flags & ~kLhListTopLevel);
        if (n < 0) return -1;
        count += n;
      }
    }
    // Adds the starting folder itself, once, and only if some of its name is left after stripping:
    // a/b/ with strip 2 is stored as b/.
    if ((flags & kLhListTopLevel) && (flags & kLhListKeepPath) && static_cast<size_t>(strip) < folder.size()) {
      if (!excluded(folder, strip)) {
        auto e = std::make_shared<LzFile>();
        e->base_index = base_index;
        e->flags = static_cast<uint16_t>(std::min<size_t>(static_cast<size_t>(strip), 0x3FF));
        e->name = folder;
        entries.push_back(e);
        ++count;
      }
    }
  }
  return count;
}

// Checks each entry against the disk and marks what must not be archived; collapse_list then
// removes the marked ones.
int CLhaList::clean_files() {
  std::string in_name, out_name;
  if (lib_) lib_->archive_names(in_name, out_name);
  size_t n = 0;
  for (auto& e : entries) {
    std::string path = e->name;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st {};
    const bool ok = ::lstat(path.c_str(), &st) == 0;
    if (ok && S_ISDIR(st.st_mode)) {
      e->flags |= kLzFileFolder;
    } else if (ok && S_ISLNK(st.st_mode)) {
      // kept as a link
    } else if (ok && !S_ISREG(st.st_mode)) {
      warning(145, e->name);
      e->flags |= kLzFileDropped;
    } else {
      // The archive being read or written is never added to itself.
      char* real = ::realpath(path.c_str(), nullptr);
      std::string full = real ? real : path;
      free(real);
      if ((!in_name.empty() && full == in_name) || (!out_name.empty() && full == out_name)) {
        e->flags |= kLzFileDropped;
      } else if (!ok) {
        warning(143, e->name);
        e->flags |= kLzFileDropped;
      }
    }
    // Asked at entries 0, 128, 256 and so on, so a long list can be stopped without a call for
    // each file.
    if ((n == 0 || n % 128 == 0) && check_abort(false)) return -1;
    ++n;
  }
  return collapse_list();
}

// Relies on the sorted order, where entries with equal stored names are neighbours. Entries are
// only marked during the loops and erased together afterwards, so the indexes stay valid.
int CLhaList::collapse_list() {
  const size_t n = entries.size();
  for (size_t i = 0; i < n; ++i) {
    LzFile& e = *entries[i];
    if (e.flags & kLzFileDropped) continue;
    const std::string si = stored_name(e);
    if (e.flags & kLzFileFolder) {
      size_t j = i + 1;
      while (j < n && (entries[j]->flags & kLzFileDropped)) ++j;
      // Names beginning with the folder's own name follow it directly in the order, so only the
      // next entry still kept is compared.
      if (j < n && altpath_compare(si, stored_name(*entries[j]))) e.flags |= kLzFileDropped;
      continue;
    }
    // For /x/r.txt and /y/r.txt, both stored as r.txt, the one added first is kept. The first
    // different name ends the search.
    for (size_t j = i + 1; j < n; ++j) {
      if (entries[j]->flags & kLzFileDropped) continue;
      if (stored_name(*entries[j]) != si) break;
      entries[j]->flags |= kLzFileDropped;
    }
  }
  entries.erase(
      std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return (e->flags & kLzFileDropped) != 0; }),
      entries.end());
  for (auto& e : entries) e->flags &= static_cast<uint16_t>(~kLzFileDropped);
  return static_cast<int>(entries.size());
}

int CLhaList::parse_file_list() {
  int count = 0;
  for (auto& e : entries) {
    for (size_t i = e->offset(); i < e->name.size(); ++i) {
      char c = e->name[i];
      if (c == '*' || c == '?')
        e->flags |= kLzFileWild;
      else if (c == '.')
        e->flags |= kLzFileDot;
      else if (is_separator(c)) {
        // A separator starts a new component, so a dot in a folder name is forgotten: a.d/b* ends
        // without the dot mark, b*.txt with it.
        e->flags &= static_cast<uint16_t>(~kLzFileDot);
        if (e->flags & kLzFileWild) {
          e->flags |= kLzFileDropped;
          break;
        }
      }
    }
    if ((e->flags & kLzFileWild) && !(e->flags & kLzFileDropped)) ++count;
  }
  wildcard_count = count;
  return static_cast<int>(entries.size());
}

}  // namespace QvArcLib

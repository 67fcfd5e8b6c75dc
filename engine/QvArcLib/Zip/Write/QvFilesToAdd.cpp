// Walks the filespecs over the disk with opendir and lstat (fstatat within an open folder), so links
// are found as links and hidden names are told by their leading dot. The found list is sorted by
// external path to drop repeats, then by stored name (byte order: the names are case-sensitive) to fix
// the order of the new members.
#include "QvArcLib/Zip/Write/QvFilesToAdd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvWin32Api.h"

namespace QvArcLib {

namespace {

// Turns filespecs into marks on existing members and a list of new files. BuildListOfFilesToAdd
// sends each include through ProcessName or Wild to NewName, which marks a matching member or
// appends to found_; a delete marks members directly. Excludes then go through Match, which takes
// marks and found files away again. RemoveDuplicatesInFoundList and ProcessFoundFiles sort and
// filter what is left. The store option, base path, prefix length and recursion flag are shared
// state that belongs to the current spec. GetNextFoundFile, TotalSizeOfFoundFiles and MovedSources
// read the result afterwards.
std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}
bool HasPath(const std::optional<QvLib::FidString>& path) { return path && path->Length(); }
bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }
// Trailing separators are ignored, so "a/b/" gives "b"; the root "/" gives an empty name.
std::string LastName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}
// Unlike LastName this strips a lone "/" to nothing, so Stat passes one-character paths by.
std::string StripSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}
bool PatternMatch(const std::string& pattern, const std::string& name, bool ignoreCase) {
  return ShrIsPatternMatch2(QvLib::FidString(pattern.c_str()), QvLib::FidString(name.c_str()), ignoreCase);
}

}  // namespace

QvFilesToAdd::QvFilesToAdd(QvZipHost* host, const QvFilesToAddRequest& request, std::vector<QvZipEntry*> members)
    : host_(host), req_(request), members_(std::move(members)), marks_(members_.size()) {
  byName_.reserve(members_.size());
  for (size_t i = 0; i < members_.size(); ++i) {
    const std::string& name = members_[i]->central.name;
    std::string_view key = name;
    // The index uses forward slashes, so a member stored as dir\a.txt is found as dir/a.txt. The
    // key is only a view, so the converted text is kept in slashNames_.
    if (name.find('\\') != std::string::npos) key = slashNames_.emplace_back(Slashes(name));
    byName_.emplace(key, static_cast<int>(i));
  }
  // The archive's device and inode let NewName recognise it under another path. If it doesn't
  // exist yet, ok stays false and that test is skipped.
  if (req_.archivePath.Length()) archive_ = Stat(req_.archivePath.Utf8());
}

void QvFilesToAdd::Post(int id, int level, const std::string& text) {
  if (!host_) return;
  QvLib::QvMsg m(id, QvLib::kLibraryArchive);
  if (!text.empty()) m.AddStringParameter(QvLib::FidString(text.c_str()).c_str());
  host_->PostZipMessage(static_cast<QvLib::QvErrorLevel>(level), m);
}

QvFilesToAdd::Info QvFilesToAdd::InfoOf(const struct stat& st, const std::string& last) {
  Info info;
  info.ok = true;
  info.folder = S_ISDIR(st.st_mode);
  info.symlink = S_ISLNK(st.st_mode);
  // ".profile" counts as hidden; "." fails the length test and ".." is named as an exception.
  info.hidden = last.size() > 1 && last[0] == '.' && last != "..";
  info.size = info.folder ? 0 : static_cast<int64_t>(st.st_size);
  // Stamps hold local time, as the members' DOS times they are compared with do.
  // A file time outside the stamps' calendar (tmpfs holds any 64-bit time) is held a day inside its
  // nearest end (1601 or 9999), so the zone's shift keeps it there; the file is added all the same.
  info.modified = QvLib::QvTimeStamp(QvLib::QvUnixTimeInCalendar(st.st_mtime));
  info.modified.ConvertToLocalTime();
  info.dev = st.st_dev;
  info.ino = st.st_ino;
  return info;
}

QvFilesToAdd::Info QvFilesToAdd::Stat(const std::string& path) const {
  struct stat st;
  // With a trailing slash lstat would follow a link to its folder, so the slash goes first.
  std::string p = path.size() > 1 ? StripSlash(path) : path;
  if (::lstat(p.c_str(), &st) != 0) return Info();
  return InfoOf(st, LastName(p));
}

// Gives the member's index or -1. Because "docs" also finds "docs/", a caller that cares must
// compare the kind itself, as NewName does.
int QvFilesToAdd::FindMember(const std::string& stored) const {
  auto it = byName_.find(stored);
  if (it != byName_.end()) return it->second;
  // A folder member may be named with or without its trailing separator.
  std::string other = !stored.empty() && stored.back() == '/' ? StripSlash(stored) : stored + "/";
  it = byName_.find(other);
  return it == byName_.end() ? -1 : it->second;
}

bool QvFilesToAdd::BuildListOfFilesToAdd() {
  for (const QvArcFilespec& spec : req_.includes) {
    std::string path = Slashes(spec.fullPath.Utf8());
    recurse_ = spec.recurse;
    basePath_ = Slashes(spec.basePath.Utf8());
    if (req_.change == kQvChangeDelete) {
      storeOption_ = 2;
      prefixLength_ = 0;
    } else {
      storeOption_ = static_cast<int>(spec.storePathOption);
      prefixLength_ = 0;
      if (storeOption_ == 7) {
        size_t slash = path.rfind('/');
        prefixLength_ = slash == std::string::npos ? 0 : slash + 1;
      }
    }
    bool ok;
    // Delete patterns go to ProcessName even with wildcards, because they are matched against
    // members and not against the disk.
    if ((HasWildcard(path) || recurse_) && req_.change != kQvChangeDelete)
      ok = Wild(path, HasWildcard(path));
    else
      ok = ProcessName(path, spec.secondPath, nullptr);
    // A spec that found nothing only posts a message; the next one is still processed.
    if (!ok) Post(req_.change == kQvChangeDelete ? 411 : 412, 10, path);
  }
  bool was = excluding_;
  // Excludes run after all includes because they work on the marks and found files that the
  // includes left behind.
  for (const QvArcFilespec& spec : req_.excludes) {
    excluding_ = true;
    basePath_.clear();
    storeOption_ = 0;
    std::string path = Slashes(spec.fullPath.Utf8());
    try {
      if (!ProcessName(path, QvLib::FidString(""), nullptr)) Post(413, 10, path);
    } catch (const QvLib::QvError& e) {
      // The flag is restored before a possible rethrow, since ProcessName would otherwise keep
      // treating names as excludes. Errors up to level 10 end only this exclude.
      excluding_ = was;
      if (e.GetLevel() > 10) throw;
    }
    excluding_ = was;
  }
  RemoveDuplicatesInFoundList();
  try {
    ProcessFoundFiles();
  } catch (const QvLib::QvError& e) {
    // Error 228 comes from ProcessFoundFiles when nothing is left to do; the message adds the
    // archive's name before the error goes on.
    if (e.GetID() == 228) Post(488, e.GetLevel(), req_.archivePath.Utf8());
    throw;
  }
  return true;
}

// Takes one of three routes: a delete looks up members, an exclude goes to Match, and anything
// else is looked up on disk. Callers that already have the file's details pass them in given,
// which saves a second lstat.
bool QvFilesToAdd::ProcessName(const std::string& name, const QvLib::FidString& second, const Info* given) {
  if (req_.change == kQvChangeDelete && !excluding_) {
    if (HasWildcard(name)) return Match(name);
    int i = FindMember(name);
    if (i < 0) return false;
    marks_[static_cast<size_t>(i)].process = true;
    return true;
  }
  if (excluding_) return Match(name);
  Info info = given ? *given : Stat(name);
  if (!info.ok || (info.hidden && !req_.includeHiddenSystem)) {
    if (HasWildcard(name)) Post(420, 0, name);
    return false;
  }
  // A link to a folder isn't entered but recorded like a file, so a link cycle can't trap the
  // walk.
  if (info.folder && !info.symlink) {
    // Without recursion a folder counts as handled although nothing is added.
    if (!recurse_) return true;
    std::string folder = StripSlash(name) + "/";
    if (LastName(name) != ".") NewName(folder, second, true, &info);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    // The names are collected and the folder closed before descending, so a deep tree doesn't hold
    // one open handle per level.
    std::vector<std::string> entries;
    while (dirent* de = ::readdir(d)) {
      if (!std::strcmp(de->d_name, ".") || !std::strcmp(de->d_name, "..")) continue;
      entries.emplace_back(de->d_name);
    }
    ::closedir(d);
    // A name left out (hidden, unreadable) does not end the listing: its siblings are still added.
    for (const std::string& e : entries) {
      std::string child = folder + e;
      Info ci = Stat(child);
      ProcessName(child, QvLib::FidString(""), &ci);
    }
    return true;
  }
  return NewName(name, second, false, &info);
}

bool QvFilesToAdd::Wild(const std::string& path, bool hasWildcard) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  if (pattern.empty() && !recurse_) throw QvLib::QvFatalError(26);
  if (pattern.empty()) pattern = "*", hasWildcard = true;
  bool outer = !inWild_;
  if (outer) {
    inWild_ = true;
    // The base must be set before the search, because ExternalToInternal cuts stored names
    // relative to it.
    wildBase_ = folder;
  }
  bool answer;
  try {
    answer = WildIn(folder, pattern, hasWildcard);
    // These options also record the starting folder: for "src/lib/", option 4 stores "lib/". The
    // spec then counts as answered even if no file matched.
    if (outer && (storeOption_ == 4 || storeOption_ == 6 || storeOption_ == 7)) {
      Info info = Stat(folder);
      NewName(folder, QvLib::FidString(""), true, info.ok ? &info : nullptr);
      answer = true;
    }
  } catch (...) {
    // Left set, the flag would make the next spec look nested and keep this spec's base.
    if (outer) inWild_ = false, wildBase_.clear();
    throw;
  }
  if (outer) inWild_ = false, wildBase_.clear();
  return answer;
}

bool QvFilesToAdd::WildIn(const std::string& folder, const std::string& pattern, bool hasWildcard) {
  bool answer = false;
  // Without a wildcard the exact name is tried here, and the scan below serves only to look for
  // the same name in subfolders.
  if (!hasWildcard) answer = ProcessName(folder + pattern, QvLib::FidString(""), nullptr);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return answer;
  // Each entry is looked at relative to the open folder, which spares the kernel a walk of the whole
  // path per entry.
  std::vector<std::pair<std::string, Info>> entries;
  const int fd = ::dirfd(d);
  while (dirent* de = ::readdir(d)) {
    if (!std::strcmp(de->d_name, ".") || !std::strcmp(de->d_name, "..")) continue;
    struct stat st;
    // An entry that can't be examined, such as one deleted since the listing, is skipped.
    if (::fstatat(fd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    entries.emplace_back(de->d_name, InfoOf(st, de->d_name));
  }
  ::closedir(d);
  // readdir promises no order; sorting makes the walk repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Asked for each folder, since a mounted subfolder can follow other case rules.
  bool ignoreCase = !QvLib::QvFileSystemIsCaseSensitive(folder);
  for (const auto& [e, info] : entries) {
    std::string path = folder + e;
    bool isFolder = info.folder && !info.symlink;
    if (!hasWildcard && !isFolder) continue;
    // When recursing, a folder passes even if its name doesn't fit: "lib" fails "*.c" but may hold
    // files that match.
    if ((!isFolder || !recurse_) && !PatternMatch(pattern, e, ignoreCase)) continue;
    if (!isFolder) {
      if (ProcessName(path, QvLib::FidString(""), &info)) answer = true;
      continue;
    }
    if (!recurse_) {
      // A folder named by the pattern, without recursion, adds nothing.
      continue;
    }
    // A hidden folder is left out with everything below it; hidden files are turned away in
    // ProcessName.
    if (info.hidden && !req_.includeHiddenSystem) continue;
    if (hasWildcard && PatternMatch(pattern, e, ignoreCase)) {
      NewName(path + "/", QvLib::FidString(""), true, &info);
      answer = true;
    }
    if (WildIn(path + "/", pattern, hasWildcard)) answer = true;
  }
  return answer;
}

// Maps a disk path to the stored name by the spec's store option; options without a case keep the
// path. Whatever the option, the clean-up at the end removes a leading "./" and slashes, so
// "/usr/a" becomes "usr/a". An empty result means that there is nothing to name.
std::string QvFilesToAdd::ExternalToInternal(const std::string& external) const {
  std::string p = external;
  std::string result;
  switch (storeOption_) {
    // Keeps the last name only, with the slash that marks a folder: "src/lib/" becomes "lib/".
    case 1:
      result = LastName(p) + (p.back() == '/' ? "/" : "");
      break;
    case 3:
      // With base "src/", "src/a/b.c" becomes "a/b.c", but only in a recursive search.
      result = recurse_ && inWild_ && p.rfind(wildBase_, 0) == 0 ? p.substr(wildBase_.size()) : p;
      break;
    case 4:
      // Keeps the base's own last folder: with base "home/src/", "home/src/a.c" becomes "src/a.c".
      result = inWild_ && p.rfind(wildBase_, 0) == 0 ? LastName(wildBase_) + "/" + p.substr(wildBase_.size()) : p;
      break;
    case 5: {
      // The added slash keeps base "src" from matching "src2/a.c".
      std::string base = basePath_.empty() || basePath_.back() == '/' ? basePath_ : basePath_ + "/";
      result = !base.empty() && p.rfind(base, 0) == 0 ? p.substr(base.size()) : p;
      break;
    }
    case 7:
      if (!basePath_.empty() || prefixLength_) {
        // With prefix length 8 and base path "out", "src/lib/a.c" becomes "out/a.c". A path
        // shorter than the prefix leaves an empty rest.
        std::string rest = p.size() >= prefixLength_ ? p.substr(prefixLength_) : std::string();
        result = basePath_.empty() ? rest : StripSlash(basePath_) + "/" + rest;
      } else {
        result = p;
      }
      break;
    default:
      result = p;
  }
  // Drop leading separators and a "./" start; a trailing "." names the folder itself.
  while (result.rfind("./", 0) == 0) result.erase(0, 2);
  size_t lead = result.find_first_not_of('/');
  result = lead == std::string::npos ? std::string() : result.substr(lead);
  if (result == "." || result == "./") result.clear();
  // Only the dot goes, so "a/." becomes the folder name "a/".
  if (result.size() >= 2 && result.compare(result.size() - 2, 2, "/.") == 0) result.pop_back();
  return result;
}

bool QvFilesToAdd::NewName(const std::string& external, const QvLib::FidString& second, bool folder, const Info* info) {
  // The count runs on over all specs, and the abort callback is asked at every 3000th name.
  if (++names_ % 3000 == 0 && aborted && aborted()) throw QvLib::QvFatalError(8);
  std::string stored = ExternalToInternal(external);
  // A starting folder cut down to nothing is passed over quietly, but under option 2 it is an
  // error.
  if (stored.empty() || stored == "/") {
    if (storeOption_ == 2) {
      Post(422, 30, std::string());
      throw QvLib::QvSevereError(26);
    }
    return true;
  }
  int i = FindMember(stored);
  if (i >= 0) {
    QvZipEntry& m = *members_[static_cast<size_t>(i)];
    // An existing member of the same kind is marked for replacement and not added to found_. A
    // file "docs" that meets a folder member "docs/" throws instead, and as the include loop
    // catches nothing, that ends the whole build.
    if (m.IsDirectory() == folder) {
      QvMemberMarks& mk = marks_[static_cast<size_t>(i)];
      mk.newName = QvLib::FidString(stored.c_str());
      mk.nameChanged = true;
      mk.externalPath = QvLib::FidString(external.c_str());
      mk.newSize = info ? info->size : 0;
      mk.process = true;
      return true;
    }
    Post(folder ? 423 : 424, 10, m.central.name);
    throw QvLib::QvWarning(226);
  }
  // Never the archive itself.
  if (info && archive_.ok && info->dev == archive_.dev && info->ino == archive_.ino) return true;
  QvFoundFile f;
  f.externalPath = QvLib::FidString(external.c_str());
  f.storedName = QvLib::FidString(stored.c_str());
  f.passThrough = second;
  f.dosName = req_.dosNames;
  f.folder = folder;
  if (info) {
    f.symlink = info->symlink;
    f.modified = info->modified;
    f.size = info->size;
  }
  found_.push_back(std::move(f));
  return true;
}

// Marks members for a delete, or unmarks them and drops found files for an exclude. Case is
// ignored in both. The answer tells whether anything matched.
bool QvFilesToAdd::Match(const std::string& pattern) {
  bool hasFolder = pattern.find('/') != std::string::npos;
  bool any = false;
  for (size_t i = 0; i < members_.size(); ++i) {
    QvMemberMarks& mk = marks_[i];
    // Deletes compare the stored name; excludes prefer the disk path if an include has set one.
    std::string candidate = req_.change == kQvChangeDelete || !HasPath(mk.externalPath)
                                ? Slashes(members_[i]->central.name)
                                : Slashes(mk.externalPath->Utf8());
    // An exclude pattern without a slash is held against the last name, so "*.o" also hits
    // "obj/x.o". A delete pattern always meets the whole stored name.
    if (excluding_ && !hasFolder) candidate = LastName(candidate);
    if (!PatternMatch(pattern, candidate, true)) continue;
    any = true;
    if (excluding_) {
      mk.process = false;
      Post(419, 0, candidate);
    } else {
      mk.process = true;
    }
  }
  if (excluding_) {
    auto gone = std::remove_if(found_.begin(), found_.end(), [&](const QvFoundFile& f) {
      std::string c = f.externalPath.Utf8();
      if (!hasFolder) c = LastName(c);
      return PatternMatch(pattern, c, true);
    });
    if (gone != found_.end()) any = true;
    found_.erase(gone, found_.end());
  }
  return any;
}

void QvFilesToAdd::RemoveDuplicatesInFoundList() {
  // Every name is converted once; the sorts compare the converted keys and move only indexes.
  struct Keyed {
    std::string path, stored, bare;
    size_t at;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(found_.size());
  for (size_t i = 0; i < found_.size(); ++i) {
    std::string stored(found_[i].storedName.Utf8());
    std::string bare = StripSlash(Slashes(stored));
    keyed.push_back(Keyed{std::string(found_[i].externalPath.Utf8()), std::move(stored), std::move(bare), i});
  }
  auto same = [](const Keyed& a, const Keyed& b) { return a.path == b.path && a.stored == b.stored; };
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.path != b.path ? a.path < b.path : a.stored < b.stored;
  });
  // unique drops only neighbours, which the sort by path and stored name has brought together. A
  // recursive search for "docs" can reach "docs/docs" twice, for example.
  keyed.erase(std::unique(keyed.begin(), keyed.end(), same), keyed.end());
  // The bare key has no trailing slash, so a file "docs" and a folder "docs/" end up side by side
  // and clash.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.bare < b.bare; });
  for (size_t i = 1; i < keyed.size(); ++i) {
    // Exact repeats are gone by now, so equal names come from different sources, such as "a/x.txt"
    // and "b/x.txt" stored by last name only.
    if (keyed[i].bare == keyed[i - 1].bare) {
      Post(414, 40, found_[keyed[i - 1].at].storedName.Utf8());
      throw QvLib::QvFatalError(26);
    }
  }
  std::vector<QvFoundFile> ordered;
  ordered.reserve(keyed.size());
  // Each index occurs once, so no entry is moved from twice.
  for (const Keyed& k : keyed) ordered.push_back(std::move(found_[k.at]));
  found_.swap(ordered);
}

void QvFilesToAdd::ProcessFoundFiles() {
  const bool before = req_.timeBefore.IsSet(), after = req_.timeAfter.IsSet();
  bool counted = false, upToDate = false;
  for (size_t i = 0; i < members_.size(); ++i) {
    QvMemberMarks& mk = marks_[i];
    if (mk.process) {
      if (req_.change == kQvChangeDelete) {
        counted = true;
        continue;
      }
      // The file is looked up again by the path NewName stored. Without a path or a file the stamp
      // stays unset and the mark is cleared.
      Info disk = Stat(mk.externalPath ? std::string(mk.externalPath->Utf8()) : std::string());
      QvLib::QvTimeStamp t = disk.ok ? disk.modified : QvLib::QvTimeStamp();
      bool set = t.IsSet();
      bool tooOld = before && set && t < req_.timeBefore;
      // The range is half open: a file stamped exactly timeBefore stays, one stamped exactly
      // timeAfter is left out.
      bool tooNew = after && set && !(t < req_.timeAfter);
      // Equal times count as up to date, so only a strictly newer file replaces its member.
      bool notNewer =
          (req_.change == kQvChangeUpdate || req_.change == kQvChangeFreshen) && set && t <= members_[i]->FileTime();
      if (!set || tooOld || tooNew || notNewer) {
        mk.process = false;
        if (set && !tooOld && !tooNew) {
          // Only an up-to-date member gets here. It isn't rewritten, but a move may still delete
          // its source, which MovedSources reads from this flag.
          mk.sourceRemoval = true;
          upToDate = true;
        }
        continue;
      }
      counted = true;
    } else if (req_.exclusive && req_.change != kQvChangeDelete) {
      // Applies to members that were unmarked on entry, excluded ones among them; members unmarked
      // by the time tests above are not removed.
      mk.remove = true;
      counted = true;
    }
  }
  if (req_.change == kQvChangeUpdate || req_.change == kQvChangeFreshen) {
    // Update and freshen only replace existing members, so new files are dropped.
    found_.clear();
  } else {
    std::string self = req_.archivePath.Utf8();
    found_.erase(std::remove_if(found_.begin(), found_.end(),
                                [&](const QvFoundFile& f) {
                                  if (f.volumeLabel) return false;
                                  if (!self.empty() && std::string(f.externalPath.Utf8()) == self) return true;
                                  if (!f.modified.IsSet()) return true;
                                  if (before && f.modified < req_.timeBefore) return true;
                                  if (after && !(f.modified < req_.timeAfter)) return true;
                                  return f.size < 0;
                                }),
                 found_.end());
  }
  // Nothing to do is error 228, except for a date-only change on an archive with members or a move
  // whose sources were already up to date.
  if (!counted && found_.empty()) {
    if (!members_.empty() && req_.dateOnlyChange) return;
    if (req_.move && upToDate) return;
    throw QvLib::QvFatalError(228);
  }
}

// Counts new files only; the sizes of replaced members are in their marks.
int64_t QvFilesToAdd::TotalSizeOfFoundFiles() const {
  int64_t total = 0;
  for (const QvFoundFile& f : found_) total += f.size;
  return total;
}

bool QvFilesToAdd::GetNextFoundFile(QvFoundFile& out) {
  if (cursor_ >= found_.size()) return false;
  // The entry is copied, not moved, because MovedSources still reads found_ later.
  out = found_[cursor_++];
  return true;
}

// Lists the sources a move may delete, from new files and from replaced or up-to-date members.
// Files come first and folders last, so that folders are empty when their turn comes.
std::vector<QvLib::FidString> QvFilesToAdd::MovedSources() const {
  std::vector<QvLib::FidString> files;
  std::vector<std::string> folders;
  for (const QvFoundFile& f : found_) {
    if (f.volumeLabel) continue;
    if (f.folder)
      folders.push_back(StripSlash(f.externalPath.Utf8()));
    else
      files.push_back(f.externalPath);
  }
  for (size_t i = 0; i < members_.size(); ++i) {
    const QvMemberMarks& mk = marks_[i];
    if (!(mk.process || mk.sourceRemoval) || !HasPath(mk.externalPath)) continue;
    std::string p = mk.externalPath->Utf8();
    if (!p.empty() && p.back() == '/')
      folders.push_back(StripSlash(p));
    else
      files.push_back(*mk.externalPath);
  }
  // Deepest folders first, so a parent is removed only after its children.
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    // Counting slashes puts "a/b/c" before "a/b" before "a". Ties are ordered by name, which
    // brings repeats together for unique.
    auto depth = [](const std::string& s) { return std::count(s.begin(), s.end(), '/'); };
    return depth(a) != depth(b) ? depth(a) > depth(b) : a > b;
  });
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  // The slash is put back because ZipRemoveMovedSources tells folders from files by it.
  for (const std::string& f : folders) files.emplace_back(QvLib::FidString((f + "/").c_str()));
  return files;
}

}  // namespace QvArcLib

namespace QvArcLib {

// Works strictly in the given order, so children must precede their folder, as MovedSources
// arranges. A failure doesn't stop the run; the path is returned to the caller. A path without a
// trailing slash is unlinked, so a link goes and its target stays.
std::vector<QvLib::FidString> ZipRemoveMovedSources(const std::vector<QvLib::FidString>& sources) {
  std::vector<QvLib::FidString> failed;
  for (const QvLib::FidString& s : sources) {
    std::string p = s.Utf8();
    bool folder = !p.empty() && p.back() == '/';
    if (folder) {
      while (p.size() > 1 && p.back() == '/') p.pop_back();
      // Only a folder that became empty goes. One still holding what was left out of the archive
      // (hidden, excluded, skipped or filtered files) stays on purpose: that is no failure.
      if (::rmdir(p.c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST) failed.push_back(s);
    } else if (::unlink(p.c_str()) != 0) {
      failed.push_back(s);
    }
  }
  return failed;
}

}  // namespace QvArcLib

// The freedesktop.org trash: info file reserved with O_EXCL, then a rename into files/ on the same
// volume; restore reads the recorded path back.
#include "QvLib/QvTrash.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace QvLib {

namespace {

// HOME counts only when it holds an absolute path. Otherwise the account entry of the real user id
// gives the folder, and "/" is the last resort.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return home;
  if (passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "/";
  return "/";
}

// A relative value in the variable is ignored as if it were unset: XDG_DATA_HOME=data still yields
// HOME/.local/share.
std::string XdgFolder(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && *v == '/') return v;
  return HomeFolder() + "/" + fallback;
}

// Works on the text alone and resolves no links: "/a/b/../c/" becomes "/a/c". The trailing slash
// has to go because lstat on "link/" would follow the link, filename() would be empty, and the
// lookup among the protected folders compares whole strings.
std::string Normal(const std::string& path) {
  fs::path p(path);
  std::error_code ec;
  if (!p.has_root_directory()) p = fs::current_path(ec) / p;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Makes a private folder (0700) and its parents; true when it exists as a folder and is not a link.
bool PrivateFolder(const std::string& path) {
  std::error_code ec;
  // The error code is not examined because the lstat below decides: a folder that already existed
  // passes, while a link or a plain file in its place fails.
  fs::create_directories(fs::path(path), ec);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid == getuid() && (st.st_mode & 077)) chmod(path.c_str(), 0700);
  return true;
}

// The folder at the top of the volume that holds path (which exists).
std::string TopFolder(const std::string& path, dev_t dev) {
  std::string cur = path;
  for (;;) {
    std::string parent = fs::path(cur).parent_path().string();
    if (parent.empty() || parent == cur) return cur;
    struct stat st;
    if (lstat(parent.c_str(), &st) != 0 || st.st_dev != dev) return cur;
    cur = parent;
  }
}

// The trash folder for an entry of device dev; empty when none can be used.
std::string TrashFolderFor(const std::string& path, dev_t dev) {
  std::string home = QvHomeTrashFolder();
  if (PrivateFolder(home)) {
    struct stat st;
    if (stat(home.c_str(), &st) == 0 && st.st_dev == dev) return home;
  }
  std::string top = TopFolder(path, dev);
  std::string uid = std::to_string(getuid());
  // A top of "/" is replaced by an empty string so that the result is "/.Trash" and not
  // "//.Trash".
  std::string shared = (top == "/" ? "" : top) + "/.Trash";
  struct stat st;
  // lstat keeps a link named .Trash from qualifying. The sticky bit is required because it stops
  // users from removing or renaming each other's entries in a shared folder.
  if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    std::string mine = shared + "/" + uid;
    if (PrivateFolder(mine)) return mine;
  }
  std::string own = (top == "/" ? "" : top) + "/.Trash-" + uid;
  // EEXIST is accepted since an earlier call may have made the folder; the next line then checks
  // that it is a real folder owned by this user.
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  return own;
}

std::string DeletionDate() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char buf[32];
  strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  return buf;
}

bool Lexists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// Each path goes through Normal so that it compares equal to the normalized paths in
// QvTrashFilesUtf8. Only exact matches count: HOME/Documents is in the set, HOME/Documents/x is
// not.
std::set<std::string> ProtectedFolders() {
  std::string home = HomeFolder();
  std::set<std::string> out;
  for (const std::string& p :
       {std::string("/"), home, home + "/Desktop", home + "/Documents", home + "/Downloads",
        XdgFolder("XDG_DATA_HOME", ".local/share"), XdgFolder("XDG_CONFIG_HOME", ".config"),
        XdgFolder("XDG_CACHE_HOME", ".cache"), QvHomeTrashFolder(), std::string("/tmp"),
        std::string("/var/tmp"), std::string("/usr"), std::string("/etc"), std::string("/bin"),
        std::string("/lib"), std::string("/opt"), std::string("/home"), std::string("/root"),
        std::string("/var"), std::string("/boot"), std::string("/sbin")}) {
    out.insert(Normal(p));
  }
  return out;
}

}  // namespace

std::string QvHomeTrashFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share") + "/Trash"; }

// Works byte by byte, so a UTF-8 character becomes several escapes: "é" (C3 A9) gives "%C3%A9" and
// a space gives "%20". The unsigned loop variable keeps c >> 4 within 0..15.
std::string QvTrashEncodePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()/").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Accepts hex digits of either case and writes out only on success, so a failed call leaves the
// caller's string as it was.
bool QvTrashDecodePath(const std::string& in, std::string& out) {
  std::string s;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      s += in[i];
      continue;
    }
    if (i + 2 >= in.size()) return false;
    int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    s += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // An escape such as "%00" is refused, as the path is later passed through c_str() and would end
  // early at the NUL.
  if (s.find('\0') != std::string::npos) return false;
  out = std::move(s);
  return true;
}

// Reserves a name by creating its info file, then renames the entry into files/. Each failure
// after the reservation removes the info file again, so no record is meant to stay behind without
// its entry.
bool QvMoveToTrash(const std::string& path_in, std::string* trashed_as) {
  std::string path = Normal(path_in);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  std::string trash = TrashFolderFor(path, st.st_dev);
  if (trash.empty()) return false;
  std::string files = trash + "/files", info = trash + "/info";
  if (!PrivateFolder(files) || !PrivateFolder(info)) return false;
  std::string base = fs::path(path).filename().string();
  // The path "/" has no filename and stops here.
  if (base.empty()) return false;
  const std::string body = "[Trash Info]\nPath=" + QvTrashEncodePath(path) +
                           "\nDeletionDate=" + DeletionDate() + "\n";
  for (int n = 1; n < 10000; ++n) {
    std::string name = n == 1 ? base : base + "." + std::to_string(n);
    std::string info_path = info + "/" + name + ".trashinfo";
    int fd = open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      // A taken name moves on to the next number. A name too long with its suffix is halved first,
      // so a 250-byte base is retried as its first 125 bytes plus ".2".
      if (errno == EEXIST || errno == ENAMETOOLONG) {
        if (errno == ENAMETOOLONG) base = base.substr(0, base.size() / 2);
        continue;
      }
      return false;
    }
    bool written = write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    // close stands first in the expression so that it runs after a failed write too; its own error
    // also counts as a failed write.
    written = close(fd) == 0 && written;
    std::string target = files + "/" + name;
    // files/ may hold an entry that has no info file. rename could replace it silently, so the
    // reservation is given up and the next number is tried.
    if (!written || Lexists(target)) {
      unlink(info_path.c_str());
      if (!written) return false;
      continue;
    }
    if (rename(path.c_str(), target.c_str()) != 0) {
      // unlink may overwrite errno, so the reason for the failed rename is kept for the caller.
      int err = errno;
      unlink(info_path.c_str());
      errno = err;
      return false;
    }
    if (trashed_as) *trashed_as = target;
    return true;
  }
  return false;
}

// Finds the info file by name: T/files/a.txt pairs with T/info/a.txt.trashinfo. The info file is
// removed only after the rename has succeeded, so a failed restore can be tried again.
bool QvRestoreFromTrash(const std::string& trashed_path, std::string* restored_to) {
  fs::path entry(trashed_path);
  fs::path trash = entry.parent_path().parent_path();
  if (entry.parent_path().filename() != "files") return false;
  std::string info_path = (trash / "info" / (entry.filename().string() + ".trashinfo")).string();
  std::ifstream in(info_path);
  if (!in) return false;
  std::string line, encoded;
  bool in_group = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') in_group = line == "[Trash Info]";
    else if (in_group && line.compare(0, 5, "Path=") == 0) encoded = line.substr(5);
  }
  std::string original;
  if (encoded.empty() || !QvTrashDecodePath(encoded, original)) return false;
  // A non-empty encoded text decodes to at least one byte, so original[0] exists.
  if (original[0] != '/') {
    // Relative to the top of the volume: the folder that holds .Trash-UID, or .Trash/UID.
    fs::path top = trash.parent_path();
    // For a trash at /mnt/usb/.Trash/1000 the parent is .Trash, so one more step up reaches
    // /mnt/usb; for /mnt/usb/.Trash-1000 the parent already is the top.
    if (top.filename() == ".Trash") top = top.parent_path();
    original = (top / original).lexically_normal().string();
  }
  if (Lexists(original)) {
    errno = EEXIST;
    return false;
  }
  if (rename(trashed_path.c_str(), original.c_str()) != 0) return false;
  unlink(info_path.c_str());
  if (restored_to) *restored_to = original;
  return true;
}

// Folders are handled in the first loop as they come; files bound for the trash are collected and
// moved afterwards. An entry that no longer exists counts as done.
void QvTrashFilesUtf8(const std::vector<std::string>& paths, std::vector<std::string>& failed,
                      bool to_trash) {
  const std::set<std::string> guarded = ProtectedFolders();
  std::vector<std::string> local_failed;
  std::vector<std::pair<std::string, std::string>> kept;  // full path, as given
  for (const std::string& given : paths) {
    if (given.empty()) {
      local_failed.push_back(given);
      continue;
    }
    const bool folder = given.back() == '/' || given.back() == '\\';
    std::string full;
    try {
      full = Normal(folder ? given.substr(0, given.size() - 1) : given);
    } catch (...) {
      local_failed.push_back(given);
      continue;
    }
    if (folder) {
      if (guarded.count(full)) {
        local_failed.push_back(given);
        continue;
      }
      if (!Lexists(full)) continue;
      if (to_trash) {
        if (!QvMoveToTrash(full)) local_failed.push_back(given);
      } else {
        std::error_code ec;
        fs::remove_all(fs::path(full), ec);  // links inside are removed, never followed
        if (ec) local_failed.push_back(given);
      }
    } else if (to_trash) {
      kept.emplace_back(full, given);
    } else if (Lexists(full) && std::remove(full.c_str()) != 0) {
      local_failed.push_back(given);
    }
  }
  for (const auto& k : kept) {
    if (!Lexists(k.first)) continue;
    if (guarded.count(k.first) || !QvMoveToTrash(k.first)) local_failed.push_back(k.first);
  }
  // Cleared only here, after the last use of paths, so a caller may pass the same vector for both.
  failed.clear();
  for (const std::string& p : local_failed) {
    struct stat st;
    // Drops the empty paths recorded above along with the paths that no longer lead to anything.
    if (!p.empty() && stat(p.c_str(), &st) == 0) failed.push_back(p);
  }
}

}  // namespace QvLib

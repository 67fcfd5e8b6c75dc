// quova-admin-helper: run as root through pkexec, it installs or removes the system copy of Quova.
// Usage: quova-admin-helper install SOURCE | quova-admin-helper remove
// Its target is fixed when it is built. It copies only a source that holds our marker, takes no link
// that leads out of it (but for root's own libraries below /usr/lib, which the engine's plugins name),
// removes only a target that holds our marker, and puts a new copy in place only once it is complete. It answers "ok" or "error: TEXT" on its last line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#ifndef QUOVA_ADMIN_TARGET
#define QUOVA_ADMIN_TARGET "/opt/Quova"
#endif

namespace fs = std::filesystem;

namespace {

int fail(const std::string& text) {
  std::printf("error: %s\n", text.c_str());
  return 1;
}

bool marked(const fs::path& folder) {
  const fs::path marker = folder / "share/quova/app-id";
  std::error_code ec;
  if (fs::is_symlink(folder, ec) || fs::is_symlink(marker, ec) || !fs::is_regular_file(marker, ec)) return false;
  std::ifstream in(marker);
  std::string line;
  std::getline(in, line);
  return line == "com.quova.Quova-Mac";
}

bool inside(const fs::path& p, const fs::path& root) {
  const auto rel = p.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

// A file of the system's own libraries (the engine's plugins link to them): root's, below /usr/lib.
bool systemFile(const fs::path& p) {
  struct stat st{};
  return inside(p, "/usr/lib") && ::stat(p.c_str(), &st) == 0 && st.st_uid == 0 && S_ISREG(st.st_mode);
}

// Copies a tree; links are made again only when they resolve inside `root`.
bool copyTree(const fs::path& from, const fs::path& to, const fs::path& root, std::string* error) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return *error = "cannot create " + to.string() + ": " + ec.message(), false;
  for (const auto& e : fs::directory_iterator(from, ec)) {
    const fs::path dest = to / e.path().filename();
    if (e.is_symlink(ec)) {
      const fs::path resolved = fs::weakly_canonical(e.path(), ec);
      if (ec || !(inside(resolved, root) || systemFile(resolved)))
        return *error = "the link " + e.path().string() + " leads out of the source", false;
      fs::copy_symlink(e.path(), dest, ec);
    } else if (e.is_directory(ec)) {
      if (!copyTree(e.path(), dest, root, error)) return false;
    } else if (e.is_regular_file(ec)) {
      fs::copy_file(e.path(), dest, ec);
    } else {
      return *error = "unexpected item " + e.path().string(), false;
    }
    if (ec) return *error = "cannot copy " + e.path().string() + ": " + ec.message(), false;
  }
  if (ec) return *error = "cannot read " + from.string() + ": " + ec.message(), false;
  return true;
}

int install(const fs::path& target, const std::string& sourceArg) {
  std::error_code ec;
  const fs::path source = fs::canonical(sourceArg, ec);
  if (ec || !marked(source)) return fail(sourceArg + " is not a Quova application folder");
  if (fs::exists(fs::symlink_status(target)) && !marked(target))
    return fail(target.string() + " is not a Quova application folder; it was left as it is");
  const fs::path staging = target.string() + ".installing";
  fs::remove_all(staging, ec);
  std::string error;
  bool ok = copyTree(source / "share/quova", staging / "share/quova", source, &error);
  if (ok && fs::is_directory(source / "lib")) ok = copyTree(source / "lib", staging / "lib", source, &error);
  if (ok) {
    fs::create_directories(staging / "bin", ec);
    for (const char* program : {"quova", "quova-admin-helper"}) {
      const fs::path p = source / "bin" / program;
      const fs::file_status st = fs::symlink_status(p, ec);
      ec.clear();
      if (fs::is_symlink(st)) ok = false, error = p.string() + " is a link";
      else if (fs::is_regular_file(st)) fs::copy_file(p, staging / "bin" / program, ec);
      if (ec) ok = false, error = "cannot copy " + p.string() + ": " + ec.message();
      if (!ok) break;
    }
  }
  if (!ok) {
    fs::remove_all(staging, ec);
    return fail(error);
  }
  fs::permissions(staging, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec, ec);
  const fs::path old = target.string() + ".old";
  fs::remove_all(old, ec);
  if (fs::exists(target)) {
    fs::rename(target, old, ec);
    if (ec) return fs::remove_all(staging, ec), fail("cannot replace " + target.string());
  }
  fs::rename(staging, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::rename(old, target, ignored);
    return fail("cannot put the copy at " + target.string() + ": " + ec.message());
  }
  fs::remove_all(old, ec);
  std::printf("ok\n");
  return 0;
}

int removeCopy(const fs::path& target) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(target))) return std::printf("ok\n"), 0;
  if (!marked(target)) return fail(target.string() + " is not a Quova application folder; it was left as it is");
  fs::remove_all(target, ec);
  if (ec) return fail("cannot remove " + target.string() + ": " + ec.message());
  std::printf("ok\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::umask(022);
  const fs::path target = QUOVA_ADMIN_TARGET;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "install" && argc == 3) return install(target, argv[2]);
  if (command == "remove" && argc == 2) return removeCopy(target);
  return fail("usage: quova-admin-helper install SOURCE | remove");
}

// The main of every test program: puts the project's folders into the environment (QV_SOURCE_DIR,
// QV_SHARED_DIR, QV_BINARY_DIR, unless already set), so that helper scripts the tests run find them too,
// then runs the tests. The peer tools the tests run must see the same machine everywhere: names are
// UTF-8 to them (in the C locale bsdtar and unzip spell non-ASCII names as escapes or refuse them),
// and files are made under umask 022 (under another one the peers that apply the umask to what they
// extract give other modes than the archive holds, which the comparisons take for a fault). No test
// sees the user's desktop: HOME, the XDG folders, XDG_DATA_DIRS and XDG_CONFIG_DIRS point into a
// fresh folder of the program's own, removed after the last test, and the session bus address leads
// nowhere, so that settings, the Trash, the keyring and desktop entries are the tests' own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "testsupport/QvTestFiles.h"

namespace {

// The locale a child's character handling follows: LC_ALL, else LC_CTYPE, else LANG.
bool ChildCharactersAreUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') continue;
    std::string s(v);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
  }
  return false;
}

void UseOwnDesktop(const std::string& root) {
  const struct { const char* var; const char* sub; } dirs[] = {
      {"HOME", "home"},
      {"XDG_CONFIG_HOME", "home/.config"},
      {"XDG_DATA_HOME", "home/.local/share"},
      {"XDG_STATE_HOME", "home/.local/state"},
      {"XDG_CACHE_HOME", "home/.cache"},
      {"XDG_RUNTIME_DIR", "run"},
      {"XDG_DATA_DIRS", "share"},
      {"XDG_CONFIG_DIRS", "etc/xdg"}};
  for (const auto& d : dirs) {
    const std::string p = root + "/" + d.sub;
    std::filesystem::create_directories(p);
    ::chmod(p.c_str(), 0700);
    ::setenv(d.var, p.c_str(), 1);
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root + "/no-bus").c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QV_SOURCE_DIR", QV_SOURCE_DIR, 0);
  ::setenv("QV_SHARED_DIR", QV_SHARED_DIR, 0);
  ::setenv("QV_BINARY_DIR", QV_BINARY_DIR, 0);
  if (!ChildCharactersAreUtf8()) ::setenv("LC_ALL", "C.UTF-8", 1);
  ::umask(022);
  qvtest::TempDir desktop("qvtest-desktop-");
  if (!desktop.path().empty()) UseOwnDesktop(desktop.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The main of every test program: puts the project's folders into the environment (QV_SOURCE_DIR,
// QV_SHARED_DIR, QV_BINARY_DIR, unless already set), so that helper scripts the tests run find them too,
// then runs the tests. The peer tools the tests run must see the same machine everywhere: names are
// UTF-8 to them (in the C locale bsdtar and unzip spell non-ASCII names as escapes or refuse them),
// and files are made under umask 022 (under another one the peers that apply the umask to what they
// extract give other modes than the archive holds, which the comparisons take for a fault).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QV_SOURCE_DIR", QV_SOURCE_DIR, 0);
  ::setenv("QV_SHARED_DIR", QV_SHARED_DIR, 0);
  ::setenv("QV_BINARY_DIR", QV_BINARY_DIR, 0);
  if (!ChildCharactersAreUtf8()) ::setenv("LC_ALL", "C.UTF-8", 1);
  ::umask(022);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

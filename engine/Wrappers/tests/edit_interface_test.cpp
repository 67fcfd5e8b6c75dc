// The object interface's edit operations on a real Zip archive: renameFiles renames a folder and every
// member under it, encryptArchive encrypts the members with the password and method asked for, and
// python3, unzip and 7z read the results back with the same contents; a refused request reports the
// engine's code and leaves the archive file as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qvengine/QvArcOptions.h"
#include "qvengine/QvArchive.h"
#include "qvengine/QvArchiveFactory.h"
#include "qvengine/QvErrorDescription.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Exit status of a shell command; its output (stdout and stderr) in out.
int Sh(const std::string& command, std::string* out = nullptr) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  int rc = pclose(p);
  if (out) *out = text;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool Have(const char* tool) { return Sh(std::string("command -v ") + tool + " >/dev/null") == 0; }

class EditInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv_edit_iface_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    zip_ = (dir_ / "e.zip").string();
    std::string out;
    ASSERT_EQ(Sh("python3 -c " +
                     Quote("import sys,zipfile\n"
                           "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                           "z.writestr('Docs/',b'')\n"
                           "z.writestr('Docs/a.txt',b'alpha '*300)\n"
                           "z.writestr('Docs/sub/b.txt',b'beta '*50)\n"
                           "z.writestr('readme.txt',b'read me\\n')\n"
                           "z.close()\n") +
                     " " + Quote(zip_),
                 &out),
              0)
        << out;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::unique_ptr<QvArchive> Open() {
    std::unique_ptr<QvArchive> a = QvArchiveFactory::archiveWithName(zip_, std::string("zip"));
    EXPECT_NE(a, nullptr);
    if (a) {
      QvErrorRef error;
      EXPECT_TRUE(a->loadWithPassword(std::nullopt, &error)) << (error ? error->code() : 0);
    }
    return a;
  }

  // "name sha1" lines of every member, as python3 reads them (with the password when given).
  std::string Contents(const std::string& password = "") {
    std::string out;
    EXPECT_EQ(Sh("python3 -c " +
                     Quote("import sys,zipfile,hashlib\n"
                           "z=zipfile.ZipFile(sys.argv[1])\n"
                           "pw=sys.argv[2].encode() or None\n"
                           "for i in z.infolist():\n"
                           "  print(i.filename, hashlib.sha1(z.read(i,pwd=pw)).hexdigest())\n") +
                     " " + Quote(zip_) + " " + Quote(password),
                 &out),
              0)
        << out;
    return out;
  }

  fs::path dir_;
  std::string zip_;
};

TEST_F(EditInterface, RenameAFolderRenamesEveryMemberUnderIt) {
  std::string before = Contents();
  std::unique_ptr<QvArchive> a = Open();
  ASSERT_NE(a, nullptr);
  QvArcRenameOptions options;
  options.addRenameFile(std::string("Docs/"), std::string("Papers/"), false);
  QvErrorRef error;
  ASSERT_TRUE(a->renameFiles(options, &error)) << (error ? error->code() : 0);
  std::string expected = before;
  for (size_t at; (at = expected.find("Docs/")) != std::string::npos;) expected.replace(at, 5, "Papers/");
  EXPECT_EQ(Contents(), expected);
  std::string out;
  EXPECT_EQ(Sh("unzip -t " + Quote(zip_), &out), 0) << out;
  if (Have("7z")) {
    EXPECT_EQ(Sh("7z t " + Quote(zip_), &out), 0) << out;
  }
  // The archive object answers for the new names.
  QvErrorRef lookup;
  EXPECT_GE(a->nameToIndex("Papers/sub/b.txt", &lookup), 0);

  // A new name that another member already has is refused (263) and nothing changes.
  std::string bytes = Slurp(zip_);
  QvArcRenameOptions clash;
  clash.addRenameFile(std::string("readme.txt"), std::string("Papers/a.txt"), false);
  QvErrorRef refused;
  EXPECT_FALSE(a->renameFiles(clash, &refused));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code(), 263);
  EXPECT_EQ(Slurp(zip_), bytes);
}

TEST_F(EditInterface, EncryptArchiveWithEachMethod) {
  std::string before = Contents();
  for (int method : {0, 3, 5}) {  // traditional, AES-128, AES-256
    std::unique_ptr<QvArchive> a = Open();
    ASSERT_NE(a, nullptr);
    QvArcEncryptOptions options;
    // Each run after the first re-encrypts the members it finds encrypted with this password.
    const std::string password = "secret";
    options.setPassword(password);
    options.setEncryptionMethod(method);
    QvErrorRef error;
    ASSERT_TRUE(a->encryptArchive(options, &error)) << method << " " << (error ? error->code() : 0);
    std::string out;
    if (Have("7z")) {
      EXPECT_EQ(Sh("7z t -p" + password + " " + Quote(zip_), &out), 0) << method << out;
      EXPECT_NE(Sh("7z t -pwrong " + Quote(zip_), &out), 0) << method;
    }
    // Every file is encrypted, with AES (method 99) for the AES options; the folder is not.
    EXPECT_EQ(Sh("python3 -c " +
                     Quote("import sys,zipfile\n"
                           "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                           "  assert (i.flag_bits & 1) == (not i.is_dir()), i.filename\n"
                           "  assert i.is_dir() or (i.compress_type == 99) == (sys.argv[2] != '0'), i.filename\n") +
                     " " + Quote(zip_) + " " + std::to_string(method),
                 &out),
              0)
        << method << out;
    if (method == 0) {
      EXPECT_EQ(Sh("unzip -t -P " + password + " " + Quote(zip_), &out), 0) << out;
      EXPECT_EQ(Contents(password), before);
    }
  }
  // No password: refused with the engine's code, the archive stays as it was.
  std::string bytes = Slurp(zip_);
  std::unique_ptr<QvArchive> a = Open();
  ASSERT_NE(a, nullptr);
  QvArcEncryptOptions none;
  none.setEncryptionMethod(5);
  QvErrorRef error;
  EXPECT_FALSE(a->encryptArchive(none, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 254);
  EXPECT_EQ(Slurp(zip_), bytes);
}

}  // namespace

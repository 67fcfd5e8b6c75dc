// The object interface's write path: addFiles, updateFiles, freshenFiles, moveFiles and deleteFiles
// reach the Zip class, and every add option the caller sets reaches the members (hidden files,
// excludes, the touch time, extended times, method and level, encryption), as python3 reads the
// archives back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "qvengine/QvArcOptions.h"
#include "qvengine/QvArchive.h"
#include "qvengine/QvArchiveFactory.h"
#include "qvengine/QvErrorDescription.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not a failure, so callers notice a missing
// file only through the content they expect.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the file or replaces its whole content. The folder must exist already, since the stream
// does not create it.
void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The defaults matter because the tests look members up with the map's operator[]. A missing name
// yields method -1 and empty texts, which fail the comparison without a crash.
struct Member {
  int method = -1;
  std::string time;    // Y-M-D h:m:s of the DOS time
  std::string extras;  // extra-field ids of the central header, "," separated
  std::string data;    // hex of the first bytes, or "?" when python3 cannot read the method
};

// Each test works in a folder of its own with the same small source tree. Add and Change write an
// archive through the interface, and Members reads it back with python3, so the engine is not
// checked against its own reader.
class WriteInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/qv_write_iface_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "src/sub");
    Spit(dir_ / "src/a.txt", "first version of a\n");
    Spit(dir_ / "src/.hidden", "a dot-file\n");
    Spit(dir_ / "src/skip.log", "left out by the exclude pattern\n");
    Spit(dir_ / "src/sub/b.txt", std::string(5000, 'b'));
  }
  void TearDown() override {
    // With an error code passed in, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // An archive that is not on disk yet is returned without loading, so that the first add can
  // create it. A failed load is recorded as a test failure, but the object is still returned.
  std::unique_ptr<QvArchive> Open(const std::string& name) {
    std::unique_ptr<QvArchive> a = QvArchiveFactory::archiveWithName((dir_ / name).string(), std::string("zip"));
    EXPECT_NE(a, nullptr);
    if (a && fs::exists(dir_ / name)) {
      QvErrorRef error;
      EXPECT_TRUE(a->loadWithPassword(std::nullopt, &error)) << (error ? error->code() : 0);
    }
    return a;
  }

  // Runs op on the archive with options that include src; answers the error code (0 on success).
  // Code 2 (not supported) sets notYet_.
  template <class Op>
  int Change(const std::string& name, QvArcAddOptions& options, Op op, const char* what = "src") {
    std::unique_ptr<QvArchive> a = Open(name);
    if (!a) return -1;
    // The include is added to the caller's own options. Passing the same object in twice would
    // include the source twice, which is why the tests build new options for each change.
    options.includeFile((dir_ / what).string(), std::nullopt, true);
    QvErrorRef error;
    bool ok = op(*a, options, &error);
    int code = error ? static_cast<int>(error->code()) : 0;
    if (!ok && code == 2) notYet_ = true;
    // Zero is kept for success alone: a failure without an error object, or with code 0, answers
    // -1.
    return ok ? 0 : (code ? code : -1);
  }
  int Add(const std::string& name, QvArcAddOptions& o, const char* what = "src") {
    return Change(name, o, [](QvArchive& a, QvArcAddOptions& x, QvErrorRef* e) { return a.addFiles(x, e); }, what);
  }

  // Runs the script in the test's folder and turns its output into a map by member name. Without a
  // password the script gets no second argument and sets none.
  std::map<std::string, Member> Members(const std::string& name, const std::string& password = "") {
    // The loop walks the extra data field by field: two bytes of id, two bytes of length n, then n
    // bytes, so the next field starts at 4 + n. The content is cut to 40 hex digits, which is 20
    // bytes.
    const char script[] =
        "import sys, struct, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "if len(sys.argv) > 2: z.setpassword(sys.argv[2].encode())\n"
        "for i in z.infolist():\n"
        "    ids, x = [], i.extra\n"
        "    while len(x) >= 4:\n"
        "        h, n = struct.unpack('<HH', x[:4]); ids.append('%04x' % h); x = x[4 + n:]\n"
        "    try: d = z.read(i).hex()[:40]\n"
        "    except Exception: d = '?'\n"
        "    print('%s\\t%d\\t%04d-%02d-%02d %02d:%02d:%02d\\t%s\\t%s' % ((i.filename, i.compress_type) + i.date_time\n"
        "          + (','.join(ids), d)))\n";
    Spit(dir_ / "members.py", script);
    std::string cmd = "cd '" + dir_.string() + "' && python3 members.py " + name +
                      (password.empty() ? "" : " '" + password + "'") + " > members.txt";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::map<std::string, Member> out;
    std::istringstream in(Slurp(dir_ / "members.txt"));
    std::string line;
    // The cells must be read in the order in which the script prints them. A member without extra
    // fields still prints its tab, so the data does not slip into the wrong cell.
    while (std::getline(in, line)) {
      std::istringstream cells(line);
      std::string n, m;
      Member mem;
      std::getline(cells, n, '\t');
      std::getline(cells, m, '\t');
      std::getline(cells, mem.time, '\t');
      std::getline(cells, mem.extras, '\t');
      std::getline(cells, mem.data, '\t');
      mem.method = std::atoi(m.c_str());
      out[n] = mem;
    }
    return out;
  }

  // Has to cut where the script does: 20 bytes here are the 40 digits there. Shorter content stays
  // whole, so the 11 bytes of the dot-file give 22 digits.
  static std::string Hex(const std::string& s) {
    std::string h;
    char b[3];
    // The bytes are taken as unsigned because a negative char would be widened with leading ff
    // digits and print wrongly.
    for (unsigned char c : s.substr(0, 20)) {
      std::snprintf(b, sizeof b, "%02x", c);
      h += b;
    }
    return h;
  }

  fs::path dir_;
  bool notYet_ = false;
};

// Deflate at level 6: without a method the engine picks one per file type (PPMd for text).
void Deflate6(QvArcAddOptions& o) {
  o.setCompressionMethod(4);
  o.setCompressionLevel(6);
}

// This must be a macro: GTEST_SKIP and ASSERT_EQ return from the function they stand in, and from
// a helper they would not end the test. The flag is looked at first, since code 2 would otherwise
// fail the assertion.
#define SKIP_IF_NOT_YET(code)                                                    \
  do {                                                                           \
    if (notYet_) GTEST_SKIP() << "the engine cannot write Zip archives yet";     \
    ASSERT_EQ(code, 0);                                                          \
  } while (0)

TEST_F(WriteInterface, HiddenFilesAndExcludes) {
  QvArcAddOptions plain;
  Deflate6(plain);
  plain.excludeFile("*.log", true);
  int code = Add("plain.zip", plain);
  SKIP_IF_NOT_YET(code);
  auto m = Members("plain.zip");
  EXPECT_EQ(m.count("src/a.txt"), 1u);
  EXPECT_EQ(m.count("src/sub/b.txt"), 1u);
  EXPECT_EQ(m.count("src/.hidden"), 0u) << "hidden files stay out unless asked for";
  EXPECT_EQ(m.count("src/skip.log"), 0u) << "the exclude pattern leaves the file out";

  QvArcAddOptions hidden;
  Deflate6(hidden);
  // No exclude is set this time, so skip.log must come back, which ties its absence above to the
  // pattern.
  hidden.setIncludeHiddenSystem(true);
  ASSERT_EQ(Add("hidden.zip", hidden), 0);
  m = Members("hidden.zip");
  EXPECT_EQ(m.count("src/.hidden"), 1u);
  EXPECT_EQ(m.count("src/skip.log"), 1u);
  EXPECT_EQ(m["src/.hidden"].data, Hex("a dot-file\n"));
}

TEST_F(WriteInterface, TouchTimeExtendedTimesMethodAndLevel) {
  struct tm parts = {};
  // The year counts from 1900 and the month from 0, so 1 is February. The -1 lets mktime work out
  // daylight saving time. The seconds are even because a DOS time has steps of two seconds and
  // could not give back an odd value.
  parts.tm_year = 2001 - 1900;
  parts.tm_mon = 1;
  parts.tm_mday = 3;
  parts.tm_hour = 4;
  parts.tm_min = 5;
  parts.tm_sec = 6;
  parts.tm_isdst = -1;
  QvDate touch = std::chrono::system_clock::from_time_t(mktime(&parts));

  QvArcAddOptions o;
  o.setTouchTime(touch);
  o.setStoreExtendedTimes(true);
  o.setCompressionMethod(10);  // xz
  o.setCompressionLevel(5);
  int code = Add("t.zip", o);
  SKIP_IF_NOT_YET(code);
  auto m = Members("t.zip");
  ASSERT_EQ(m.count("src/a.txt"), 1u);
  for (const char* n : {"src/a.txt", "src/sub/b.txt"}) {
    // The interface's number for xz is 10, but the Zip format's own is 95, and that is what the
    // archive must hold.
    EXPECT_EQ(m[n].method, 95) << n;
    EXPECT_EQ(m[n].time, "2001-02-03 04:05:06") << n << ": the touch time is every member's time";
    EXPECT_NE(m[n].extras.find("5455"), std::string::npos) << n << ": extended time stamps stored";
  }
  std::string out;
  // Members puts a question mark for data that python3 cannot read, so the packed content is
  // checked by 7z, whose exit status comes back through pclose.
  FILE* p = popen(("cd '" + dir_.string() + "' && 7z t -bso0 -bsp0 t.zip 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pclose(p), 0) << "7z t";
}

TEST_F(WriteInterface, EncryptionOptionsReachTheMembers) {
  QvArcAddOptions o;
  o.setCompressionMethod(4);  // Deflate
  o.setCompressionLevel(6);
  // Python's zipfile decrypts only the traditional Zip encryption, so Members can read the content
  // back with this method.
  o.setEncryptionMethodOption(0);  // traditional
  o.setEncryptionPassword(std::string("iface pw"));
  int code = Add("e.zip", o);
  SKIP_IF_NOT_YET(code);
  auto m = Members("e.zip", "iface pw");
  ASSERT_EQ(m.count("src/a.txt"), 1u);
  EXPECT_EQ(m["src/a.txt"].data, Hex("first version of a\n"));
  EXPECT_EQ(m["src/sub/b.txt"].data, Hex(std::string(20, 'b')));
  EXPECT_EQ(Slurp(dir_ / "e.zip").find("first version"), std::string::npos);

  // Encryption without a password is refused and writes nothing.
  QvArcAddOptions nopw;
  nopw.setEncryptionMethodOption(5);
  EXPECT_NE(Add("nopw.zip", nopw), 0);
  EXPECT_FALSE(fs::exists(dir_ / "nopw.zip"));
}

TEST_F(WriteInterface, FreshenUpdateMoveAndDelete) {
  QvArcAddOptions first;
  Deflate6(first);
  int code = Add("c.zip", first);
  SKIP_IF_NOT_YET(code);
  // a.txt changes and becomes newer; c.txt is new.
  Spit(dir_ / "src/a.txt", "second version of a\n");
  // The time is set ahead explicitly because a rewrite within moments of the first add could fall
  // into the same two-second DOS step and not count as newer.
  fs::last_write_time(dir_ / "src/a.txt", fs::file_time_type::clock::now() + std::chrono::minutes(2));
  Spit(dir_ / "src/c.txt", "a new file\n");

  QvArcAddOptions fresh;
  Deflate6(fresh);
  auto freshen = [](QvArchive& a, QvArcAddOptions& x, QvErrorRef* e) { return a.freshenFiles(x, e); };
  auto updater = [](QvArchive& a, QvArcAddOptions& x, QvErrorRef* e) { return a.updateFiles(x, e); };
  ASSERT_EQ(Change("c.zip", fresh, freshen), 0);
  auto m = Members("c.zip");
  EXPECT_EQ(m["src/a.txt"].data, Hex("second version of a\n")) << "freshen replaces the newer file";
  EXPECT_EQ(m.count("src/c.txt"), 0u) << "freshen adds no new files";

  // Update, like freshen, only replaces members whose file is newer; nothing newer is code 228.
  QvArcAddOptions same;
  Deflate6(same);
  // Nothing has changed since the freshen. The file c.txt is on disk but not in the archive, and
  // it does not count as something to update.
  EXPECT_EQ(Change("c.zip", same, updater), 228);
  Spit(dir_ / "src/a.txt", "third version of a\n");
  // This must go beyond the two minutes used before, since the archive now records that time for
  // a.txt.
  fs::last_write_time(dir_ / "src/a.txt", fs::file_time_type::clock::now() + std::chrono::minutes(4));
  QvArcAddOptions update;
  Deflate6(update);
  ASSERT_EQ(Change("c.zip", update, updater), 0);
  m = Members("c.zip");
  EXPECT_EQ(m["src/a.txt"].data, Hex("third version of a\n")) << "update replaces the newer file";
  EXPECT_EQ(m.count("src/c.txt"), 0u) << "update adds no new files";
  EXPECT_EQ(m["src/sub/b.txt"].data, Hex(std::string(20, 'b')));

  // A plain add takes the new file and replaces what is there.
  QvArcAddOptions again;
  Deflate6(again);
  ASSERT_EQ(Add("c.zip", again), 0);
  m = Members("c.zip");
  EXPECT_EQ(m["src/c.txt"].data, Hex("a new file\n"));
  EXPECT_EQ(m["src/a.txt"].data, Hex("third version of a\n"));

  fs::create_directories(dir_ / "moving");
  Spit(dir_ / "moving/d.txt", "moved into the archive\n");
  QvArcAddOptions move;
  Deflate6(move);
  ASSERT_EQ(Change("c.zip", move, [](QvArchive& a, QvArcAddOptions& x, QvErrorRef* e) { return a.moveFiles(x, e); },
                   "moving/d.txt"),
            0);
  m = Members("c.zip");
  // A file that is included by itself without a base folder is stored under its bare name, while
  // the folder src keeps its own name in front of its members.
  EXPECT_EQ(m["d.txt"].data, Hex("moved into the archive\n"));
  EXPECT_FALSE(fs::exists(dir_ / "moving/d.txt")) << "a move removes the archived source";

  std::unique_ptr<QvArchive> a = Open("c.zip");
  ASSERT_NE(a, nullptr);
  QvArcDeleteOptions del;
  // Deleting goes by the name inside the archive, not by the path on disk.
  del.includeFile("src/sub/b.txt", false);
  QvErrorRef error;
  ASSERT_TRUE(a->deleteFiles(del, &error)) << (error ? error->code() : 0);
  m = Members("c.zip");
  EXPECT_EQ(m.count("src/sub/b.txt"), 0u);
  EXPECT_EQ(m.count("src/a.txt"), 1u);
  EXPECT_EQ(m.count("d.txt"), 1u);
  // The archive object stays loaded on the new archive.
  EXPECT_EQ(a->numberOfFiles(), static_cast<int64_t>(m.size()));
}

}  // namespace

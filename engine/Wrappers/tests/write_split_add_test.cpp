// A new archive written as a split set by an add (the core add options carry the split size; the object
// interface has no such option): the parts are named report.z01, report.z02, ... with the last part
// under the archive's own name (.zx01 ... for Zipx, report.dat.z01 ... for other extensions), no part is
// larger than the part size, member data fills a part exactly, the first part begins with the split
// signature (or "PK00" when everything fits in one), and 7z tests and extracts the set. Splitting an
// existing archive, a part size below 64 KiB and removable-disk spanning are refused and touch nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Core/QvArchive.h"
#include "QvArcLib/Core/QvArchiveFactory.h"
#include "QvLib/QvError.h"
#include "Wrappers/QvEngineFormats.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

int Sh(const std::string& cmd, std::string* out = nullptr) {
  std::string text;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int rc = pclose(p);
  if (out) *out = text;
  return rc;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() >> 7);
  return s;
}

// Goes on after every message, as the object interface's bridge does for a caller that answers yes;
// keeps the texts for the failure output.
class GoOn : public QvArcLib::QvArcCallback {
 public:
  bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& message) override {
    if (level > 0) texts += std::string(message.Render().Utf8()) + "\n";
    return true;
  }
  std::string texts;
};

struct Outcome {
  bool ok;
  QvLib::QvErrorInfo err;
};

class SplitAdd : public ::testing::Test {
 protected:
  void SetUp() override {
    QvWrappers::QvRegisterEngineFormats();
    char tmpl[] = "/tmp/qv_split_add_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "src/sub");
    // Incompressible data, stored: sizes are known in advance.
    Spit(dir_ / "src/a.bin", Random(120000, 1));
    Spit(dir_ / "src/sub/b.bin", Random(90000, 2));
    Spit(dir_ / "src/sub/c.bin", Random(130000, 3));
    Spit(dir_ / "src/small.txt", "a small member between large ones\n");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Adds src to the archive through the core archive object, split into parts of size bytes (0: not
  // split); stored unless a password is given (then AES-256 over Deflate).
  Outcome Add(const std::string& name, long long size, bool spanning = false, const char* password = nullptr,
              const char* source = "src") {
    QvLib::QvErrorInfo err(0, QvLib::kQvLevelNone);
    QvArcLib::QvArchiveFactory factory;
    std::unique_ptr<QvArcLib::QvArchive> a(
        factory.CreateInstance(QvArcLib::kQvArcTypeZip, QvLib::FidString((dir_ / name).c_str())));
    if (!a) return {false, QvLib::QvErrorInfo(-1, QvLib::kQvLevelFatal)};  // no Zip class registered
    GoOn callback;
    a->SetCallbacks(&callback);
    bool ok = false;
    try {
      if (fs::exists(dir_ / name) && !a->Load(0, -1, nullptr, err)) return {false, err};
      QvArcLib::QvArcAddOptions o(a->SupportInfo());
      o.AddIncludeFilespec(QvArcLib::QvArcFilespec(QvLib::FidString((dir_ / source).c_str()), QvLib::FidString(""),
                                                   QvLib::FidString(""), QvArcLib::QvStorePathOption(7), true));
      o.SetTempPath(QvLib::FidString(dir_.c_str()));
      if (password) {
        o.SetCompressionMethod(QvArcLib::kQvCompDeflate);
        o.SetEncryptionMethodOption(QvArcLib::QvEncryptionMethodOption(5));
        o.SetEncryptionPassword(QvLib::QvString(password));
      } else {
        o.SetCompressionMethod(QvArcLib::kQvCompStore);
      }
      if (size > 0) {
        QvArcLib::QvAddSplitOptions split(a->SupportInfo());
        split.SetSplitOn(true);
        split.SetSplitSize(size);
        o.SetSplitOptions(split);
      }
      if (spanning) o.SetSpanning(true);
      ok = a->AddFiles(o, err);
    } catch (const QvLib::QvError& e) {
      err = e;
      ok = false;
    }
    a->SetCallbacks(nullptr);
    if (!ok && err.id != 2) std::fprintf(stderr, "%s: code %d\n%s", name.c_str(), err.id, callback.texts.c_str());
    return {ok, err};
  }

  // The files of the folder, by name, with their sizes.
  std::vector<std::pair<std::string, uintmax_t>> Files() {
    std::vector<std::pair<std::string, uintmax_t>> out;
    for (auto& e : fs::directory_iterator(dir_))
      if (e.is_regular_file()) out.emplace_back(e.path().filename().string(), e.file_size());
    std::sort(out.begin(), out.end());
    return out;
  }

  bool NotYet(const Outcome& r) { return !r.ok && r.err.id == 2; }

  // 7z extracts the set into x; the tree must equal src.
  void ExpectExtractedBy7z(const std::string& archive, const char* password = nullptr) {
    std::string pw = password ? std::string(" -p") + Quote(password) : "";
    std::string out;
    EXPECT_EQ(Sh("cd " + Quote(dir_.string()) + " && 7z t -bso0 -bsp0" + pw + " " + archive + " </dev/null", &out), 0)
        << out;
    ASSERT_EQ(Sh("cd " + Quote(dir_.string()) + " && 7z x -y -bso0 -bsp0 -ox" + pw + " " + archive + " </dev/null",
                 &out), 0)
        << out;
    for (const char* f : {"a.bin", "sub/b.bin", "sub/c.bin", "small.txt"})
      EXPECT_TRUE(Slurp(dir_ / "x/src" / f) == Slurp(dir_ / "src" / f)) << f;
  }

  fs::path dir_;
};

TEST_F(SplitAdd, NumberedPartsNoLargerThanThePartSizeAndTestedBy7z) {
  Outcome r = Add("report.zip", 100000);
  if (NotYet(r)) GTEST_SKIP() << "the Zip add is not built yet";
  ASSERT_TRUE(r.ok) << "code " << r.err.id;
  auto files = Files();
  // report.z01 .. report.z0N and report.zip, nothing else.
  std::vector<std::string> names;
  for (auto& [n, s] : files)
    if (n.rfind("report.", 0) == 0) names.push_back(n);
  ASSERT_GE(names.size(), 4u);  // 340 KB of stored data in 100,000-byte parts
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    char want[32];
    std::snprintf(want, sizeof want, "report.z%02zu", i + 1);
    EXPECT_EQ(names[i], want);
  }
  EXPECT_EQ(names.back(), "report.zip");
  bool full = false;
  for (auto& [n, s] : files) {
    if (n.rfind("report.", 0) != 0) continue;
    EXPECT_LE(s, 100000u) << n;
    full = full || s == 100000u;
  }
  EXPECT_TRUE(full) << "member data fills a part to exactly the part size";
  EXPECT_EQ(Slurp(dir_ / "report.z01").substr(0, 4), std::string("PK\x07\x08", 4));
  // The last part ends with the end record: no padding of the reserve is left behind.
  std::string last = Slurp(dir_ / "report.zip");
  ASSERT_GE(last.size(), 22u);
  EXPECT_EQ(last.substr(last.size() - 22, 4), std::string("PK\x05\x06", 4));
  ExpectExtractedBy7z("report.zip");
  // zip joins the set into one archive that unzip and python3 test.
  std::string out;
  ASSERT_EQ(Sh("cd " + Quote(dir_.string()) + " && zip -q -s 0 report.zip --out joined.zip", &out), 0) << out;
  EXPECT_EQ(Sh("cd " + Quote(dir_.string()) + " && unzip -tqq joined.zip", &out), 0) << out;
  EXPECT_EQ(Sh("cd " + Quote(dir_.string()) + " && python3 -c \"import zipfile,sys; "
               "sys.exit(zipfile.ZipFile('joined.zip').testzip() is not None)\"", &out),
            0)
      << out;
}

TEST_F(SplitAdd, EncryptedMembersOfASplitSetKeepTheirDescriptors) {
  Outcome r = Add("enc.zip", 70000, false, "split secret");
  if (NotYet(r)) GTEST_SKIP() << "the Zip add is not built yet";
  ASSERT_TRUE(r.ok) << "code " << r.err.id;
  EXPECT_TRUE(fs::exists(dir_ / "enc.z01"));
  ExpectExtractedBy7z("enc.zip", "split secret");
  std::string out;
  ASSERT_EQ(Sh("cd " + Quote(dir_.string()) + " && zip -q -s 0 enc.zip --out joined.zip", &out), 0) << out;
  // Each AES member on a split output carries bit 3 and a data descriptor.
  ASSERT_EQ(Sh("cd " + Quote(dir_.string()) +
                   " && python3 -c \"import zipfile\nfor i in zipfile.ZipFile('joined.zip').infolist():\n"
                   "  print(i.filename, i.compress_type, i.flag_bits & 9)\"",
               &out),
            0)
      << out;
  EXPECT_NE(out.find("src/a.bin 99 9"), std::string::npos) << out;
}

TEST_F(SplitAdd, EverythingInOnePartGetsTheMarker) {
  fs::create_directories(dir_ / "tiny");
  Spit(dir_ / "tiny/t.txt", "tiny\n");
  Outcome r = Add("one.zip", 65536, false, nullptr, "tiny");
  if (NotYet(r)) GTEST_SKIP() << "the Zip add is not built yet";
  ASSERT_TRUE(r.ok) << "code " << r.err.id;
  EXPECT_FALSE(fs::exists(dir_ / "one.z01"));
  EXPECT_EQ(Slurp(dir_ / "one.zip").substr(0, 4), "PK00");
  std::string out;
  EXPECT_EQ(Sh("cd " + Quote(dir_.string()) + " && 7z t -bso0 -bsp0 one.zip </dev/null", &out), 0) << out;
  EXPECT_EQ(Sh("cd " + Quote(dir_.string()) + " && unzip -tqq one.zip", &out), 0) << out;
}

TEST_F(SplitAdd, PartNamesOfZipxAndOtherExtensions) {
  struct Case {
    const char* archive;
    const char* first;
    const char* second;
  };
  for (const Case& c : {Case{"report.zipx", "report.zx01", "report.zx02"},
                        Case{"report.dat", "report.dat.z01", "report.dat.z02"}}) {
    Outcome r = Add(c.archive, 100000);
    if (NotYet(r)) GTEST_SKIP() << "the Zip add is not built yet";
    ASSERT_TRUE(r.ok) << c.archive << ": code " << r.err.id;
    EXPECT_TRUE(fs::exists(dir_ / c.first)) << c.first;
    EXPECT_TRUE(fs::exists(dir_ / c.second)) << c.second;
    EXPECT_TRUE(fs::exists(dir_ / c.archive)) << c.archive;
  }
}

TEST_F(SplitAdd, RefusedRequestsTouchNothing) {
  // A part size below 64 KiB: code 1, no file.
  Outcome r = Add("small.zip", 65535);
  if (NotYet(r)) GTEST_SKIP() << "the Zip add is not built yet";
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err.id, 1);
  EXPECT_FALSE(fs::exists(dir_ / "small.zip"));
  EXPECT_FALSE(fs::exists(dir_ / "small.z01"));

  // Splitting an existing archive: code 252, the archive unchanged.
  Outcome made = Add("old.zip", 0);
  ASSERT_TRUE(made.ok) << "code " << made.err.id;
  std::string before = Slurp(dir_ / "old.zip");
  r = Add("old.zip", 100000);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err.id, 252);
  EXPECT_EQ(Slurp(dir_ / "old.zip"), before);
  EXPECT_FALSE(fs::exists(dir_ / "old.z01"));

  // Removable-disk spanning erases volumes elsewhere: here it is refused and nothing beside the
  // archive is erased.
  Spit(dir_ / "keep.txt", "must stay\n");
  r = Add("span.zip", 0, true);
  EXPECT_FALSE(r.ok) << "spanning must be refused";
  EXPECT_NE(r.err.id, 0);
  EXPECT_EQ(Slurp(dir_ / "keep.txt"), "must stay\n");
  EXPECT_EQ(Slurp(dir_ / "src/small.txt"), "a small member between large ones\n");
  EXPECT_EQ(Slurp(dir_ / "old.zip"), before);
}

TEST_F(SplitAdd, LeftoversOfALongerEarlierSplitAreRemoved) {
  for (int i = 1; i <= 9; ++i) Spit(dir_ / ("report.z0" + std::to_string(i)), "stale part " + std::to_string(i));
  Outcome r = Add("report.zip", 100000);
  if (NotYet(r)) GTEST_SKIP() << "the Zip add is not built yet";
  ASSERT_TRUE(r.ok) << "code " << r.err.id;
  int parts = 0;
  while (fs::exists(dir_ / ("report.z0" + std::to_string(parts + 1)))) ++parts;
  ASSERT_GE(parts, 3);
  EXPECT_LT(parts, 9);
  for (int i = parts + 1; i <= 9; ++i)
    EXPECT_FALSE(fs::exists(dir_ / ("report.z0" + std::to_string(i)))) << "stale part " << i << " left behind";
  EXPECT_NE(Slurp(dir_ / "report.z01").substr(0, 5), "stale");
  ExpectExtractedBy7z("report.zip");
}

TEST_F(SplitAdd, PartNumbersFrom100OnHaveNoLeadingZeros) {
  fs::create_directories(dir_ / "bulk");
  Spit(dir_ / "bulk/noise.bin", Random(101 * 65536 + 5000, 7));
  Outcome r = Add("many.zip", 65536, false, nullptr, "bulk");
  if (NotYet(r)) GTEST_SKIP() << "the Zip add is not built yet";
  ASSERT_TRUE(r.ok) << "code " << r.err.id;
  EXPECT_TRUE(fs::exists(dir_ / "many.z99"));
  EXPECT_TRUE(fs::exists(dir_ / "many.z100"));
  EXPECT_TRUE(fs::exists(dir_ / "many.z101"));
  EXPECT_FALSE(fs::exists(dir_ / "many.z0100"));
  for (auto& [n, size] : Files())
    if (n.rfind("many.", 0) == 0) { EXPECT_LE(size, 65536u) << n; }
  std::string out;
  EXPECT_EQ(Sh("cd " + Quote(dir_.string()) + " && 7z t -bso0 -bsp0 many.zip </dev/null", &out), 0) << out;
  ASSERT_EQ(Sh("cd " + Quote(dir_.string()) + " && 7z x -y -bso0 -bsp0 -obx many.zip </dev/null", &out), 0) << out;
  EXPECT_TRUE(Slurp(dir_ / "bx/bulk/noise.bin") == Slurp(dir_ / "bulk/noise.bin"));
}

}  // namespace

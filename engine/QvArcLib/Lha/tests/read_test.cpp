// Reading archives other programs wrote: every method at every header level (libjlha-java), jlha's own
// archives, one behind a self-extracting stub, and libarchive's sample archives. Each member decodes to
// the bytes the peers give, its CRC-16 included.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "QvArcLib/Lha/tests/LhaTestArchive.h"
#include "QvArcLib/Lha/tests/LhaTestCoder.h"

using QvArcLib::LhError;

namespace {

struct Inputs {
  qvtest::TempDir dir;
  std::string text, random;
  Inputs() {
    std::mt19937 rng(11);
    static const char* words[] = {"alpha ", "beta ", "member ", "header ", "window ", "\n", "of ", "the "};
    while (text.size() < 300000) text += words[rng() % 8];
    random.resize(1 << 20);
    for (auto& c : random) c = static_cast<char>(rng());
    qvtest::WriteAll(dir / "t.txt", text);
    qvtest::WriteAll(dir / "r.bin", random);
  }
};

// Turns the first member of a stored archive into "-lz4-" (the Java writer stores -lz4- as -lh0-),
// mending the header's checksum (levels 0 and 1) or header CRC (levels 2 and 3).
void PatchToLz4(const std::string& path) {
  std::string a = qvtest::ReadAll(path);
  ASSERT_GT(a.size(), 40u);
  a.replace(2, 5, "-lz4-");
  auto* b = reinterpret_cast<uint8_t*>(a.data());
  const int level = b[20];
  if (level < 2) {
    unsigned sum = 0;
    for (int i = 0; i < b[0]; ++i) sum += b[2 + i];
    b[1] = static_cast<uint8_t>(sum);
  } else {
    const size_t width = level == 3 ? 4 : 2;
    const size_t total = level == 3 ? (b[24] | b[25] << 8) : (b[0] | b[1] << 8);
    size_t at = level == 3 ? 32 : 26;
    size_t size = level == 3 ? (b[28] | b[29] << 8) : (b[24] | b[25] << 8);
    size_t crc_at = 0;
    while (size != 0 && at + size <= a.size()) {
      if (b[at] == 0) crc_at = at + 1;
      size_t next = at + size - width;
      at += size;
      size = b[next] | b[next + 1] << 8;
    }
    ASSERT_NE(crc_at, 0u);
    b[crc_at] = b[crc_at + 1] = 0;
    lhatest::TestLha lha;
    uint32_t crc = lha.calccrc(0, b, total);
    b[crc_at] = static_cast<uint8_t>(crc);
    b[crc_at + 1] = static_cast<uint8_t>(crc >> 8);
  }
  qvtest::WriteAll(path, a);
}

bool HaveJava() {
  return qvtest::Have("javac") && qvtest::Have("java") && std::filesystem::exists("/usr/share/java/jlha.jar");
}

void ExpectMembers(const std::string& archive, const Inputs& in, const std::string& out) {
  std::vector<int> failures;
  auto got = lhatest::ExtractAll(archive, out, &failures);
  EXPECT_TRUE(failures.empty()) << archive << " failed with " << (failures.empty() ? 0 : failures[0]);
  EXPECT_TRUE(got["t.txt"] == in.text) << archive;
  EXPECT_TRUE(got["r.bin"] == in.random) << archive;
}

TEST(LhaRead, EveryMethodAtEveryLevel) {
  if (!HaveJava()) GTEST_SKIP() << "javac, java or libjlha-java missing";
  Inputs in;
  const std::string src = std::string(QV_SOURCE_DIR) + "/engine/QvArcLib/Lha/tests/MakeLha.java";
  ASSERT_EQ(
      qvtest::Run("cd " + in.dir.path() + " && cp " + src + " . && javac -cp /usr/share/java/jlha.jar MakeLha.java"),
      0);
  const std::string cp = "/usr/share/java/jlha.jar:" + in.dir.path();
  std::string script;
  const char* methods[] = {"-lh0-", "-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lh5-", "-lh6-", "-lh7-", "-lzs-", "-lz5-"};
  for (const char* m : methods)
    for (int level = 0; level <= 3; ++level)
      script += "java -cp " + cp + " MakeLha " + in.dir / (std::string(m) + std::to_string(level) + ".lzh") + " " + m +
                " " + std::to_string(level) + " " + in.dir / "t.txt" + " " + in.dir / "r.bin & ";
  ASSERT_EQ(qvtest::Run(script + "wait"), 0);
  for (int level = 0; level <= 3; ++level) {
    const std::string lz4 = in.dir / ("-lz4-" + std::to_string(level) + ".lzh");
    std::filesystem::copy_file(in.dir / ("-lh0-" + std::to_string(level) + ".lzh"), lz4);
    PatchToLz4(lz4);
    auto headers = lhatest::List(lz4);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].method_index, 10);
    ExpectMembers(lz4, in, in.dir / ("x-lz4-" + std::to_string(level)));
  }
  for (const char* m : methods) {
    for (int level = 0; level <= 3; ++level) {
      const std::string archive = in.dir / (std::string(m) + std::to_string(level) + ".lzh");
      SCOPED_TRACE(archive);
      auto headers = lhatest::List(archive);
      ASSERT_EQ(headers.size(), 2u);
      EXPECT_EQ(headers[0].level, static_cast<uint32_t>(level));
      EXPECT_EQ(headers[0].unpacked_size, in.text.size());
      const std::string out = in.dir / ("x" + std::string(m) + std::to_string(level));
      ExpectMembers(archive, in, out);
      // lhasa reads all but -lh2- and -lh3-; its bytes are ours.
      if (std::string(m) != "-lh2-" && std::string(m) != "-lh3-" && qvtest::Have("lhasa")) {
        const std::string peer = in.dir / ("p" + std::string(m) + std::to_string(level));
        ASSERT_EQ(qvtest::Run("mkdir -p " + peer + " && cd " + peer + " && lhasa -xq " + archive), 0);
        EXPECT_TRUE(qvtest::ReadAll(peer + "/t.txt") == in.text);
      }
    }
  }
}

TEST(LhaRead, JlhaArchivesAndStub) {
  if (!qvtest::Have("jlha")) GTEST_SKIP() << "jlha missing";
  Inputs in;
  for (std::string opt : {"o5", "o6", "o7", "z"}) {
    for (int level = 0; level <= 2; ++level) {
      const std::string archive = in.dir / ("j" + opt + std::to_string(level) + ".lzh");
      ASSERT_EQ(qvtest::Run("cd " + in.dir.path() + " && jlha a" + opt + std::to_string(level) + " " + archive +
                            " t.txt r.bin"),
                0);
      SCOPED_TRACE(archive);
      ExpectMembers(archive, in, in.dir / ("x" + opt + std::to_string(level)));
    }
  }
  // A self-extracting file: 30,000 bytes of stub in front of the first header.
  std::string stub(30000, 'S');
  for (size_t i = 0; i < stub.size(); i += 97) stub[i] = static_cast<char>(i);
  stub[0] = 'M';  // a file that starts with a zero byte is an empty archive
  stub[1] = 'Z';
  const std::string sfx = in.dir / "sfx.exe";
  qvtest::WriteAll(sfx, stub + qvtest::ReadAll(in.dir / "jo52.lzh"));
  ExpectMembers(sfx, in, in.dir / "xsfx");
}

TEST(LhaRead, LibarchiveSamples) {
  const std::string dir = qvtest::SharedFixtures("libarchive/lha");
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no samples at " << dir;
  qvtest::TempDir tmp;
  // Samples lhasa extracts must give its bytes; the rest end with the code the library reports.
  // fuzz.lzh holds more members after a zero byte, where lhasa stops without a word: for us a zero
  // byte with members after it is a damaged archive.
  const std::map<std::string, int> expected_failure = {
      {"lha_symlink_missing_target.lzh", 24}, {"lha_oversize_header.lzh", 16}, {"fuzz.lzh", 131}};
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".lzh") continue;
    SCOPED_TRACE(name);
    const std::string ours = tmp / ("o-" + name), peer = tmp / ("p-" + name);
    std::filesystem::create_directories(ours);
    std::filesystem::create_directories(peer);
    std::vector<int> failures;
    std::map<std::string, std::string> got;
    int thrown = 0;
    try {
      got = lhatest::ExtractAll(entry.path().string(), ours, &failures);
    } catch (LhError e) {
      thrown = e;
    }
    auto it = expected_failure.find(name);
    if (it != expected_failure.end()) {
      EXPECT_EQ(thrown ? thrown : (failures.empty() ? 0 : failures[0]), it->second);
      continue;
    }
    const bool peer_ok = qvtest::Run("cd " + peer + " && lhasa -xq " + entry.path().string()) == 0;
    if (!peer_ok) {
      EXPECT_TRUE(thrown != 0 || !failures.empty()) << "lhasa refuses it, we read it whole";
      continue;
    }
    EXPECT_EQ(thrown, 0);
    EXPECT_TRUE(failures.empty());
    // lhasa turns non-UTF-8 names into other bytes, so compare the contents as a set.
    std::multiset<std::string> theirs, mine;
    for (const auto& f : std::filesystem::recursive_directory_iterator(peer))
      if (f.is_regular_file() && !f.is_symlink()) theirs.insert(qvtest::ReadAll(f.path().string()));
    for (const auto& [member, bytes] : got) mine.insert(bytes);
    EXPECT_TRUE(mine == theirs);
  }
}

}  // namespace

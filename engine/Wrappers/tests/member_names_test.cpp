// Member names beyond the Basic Multilingual Plane and in other scripts come out of every format as they
// were archived: the listing names them, and the extraction writes them byte for byte. A 7z name with
// half of a UTF-16 pair is listed with U+FFFD, and its member is left out with its name said while the
// rest are extracted and the run fails. The archives are made by 7z and python at test time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "qvengine/QvArcOptions.h"
#include "qvengine/QvArcSupportInfo.h"
#include "qvengine/QvArchive.h"
#include "qvengine/QvArchiveDelegate.h"
#include "qvengine/QvArchiveFactory.h"
#include "qvengine/QvFileDetails.h"

namespace fs = std::filesystem;

namespace {

const char* const kNames[] = {
    "\xF0\x9F\x98\x80 smile.txt",          // an emoji
    "\xF0\xA0\x80\x8B ext-b.txt",          // a CJK Extension B ideograph
    "e\xCC\x81 combining.txt",             // e and a combining acute accent, not composed
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D rtl.txt",  // right-to-left
    "\xE6\x97\xA5\xE6\x9C\xAC.txt",         // CJK of the Basic Multilingual Plane
};

struct Messages : QvArchiveDelegate {
  std::optional<bool> responseForMessage(QvArchive&, const std::string& text, int64_t, int64_t) override {
    said += text + "\n";
    return true;
  }
  std::string said;
};

std::string& dir() {
  static std::string d;
  return d;
}

int Sh(const std::string& cmd) { return std::system(("cd '" + dir() + "' && " + cmd).c_str()); }

class MemberNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "qvnamesXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir() = t;
    // The build's link to the system's 7z module.
    ::setenv("QV_ENGINE_BIN_PATH", QV_BINARY_DIR "/lib", 1);
  }
  void TearDown() override { fs::remove_all(dir()); }

  // The listing's names and the extraction's files (name: content), and whether it succeeded.
  struct Outcome {
    std::set<std::string> listed, written;
    bool extracted = false;
    std::string said;
  };
  Outcome Run(const std::string& archive, const std::string& to) {
    Outcome o;
    const std::string path = dir() + "/" + archive;
    auto a = QvArchiveFactory::archiveWithName(path, QvArchiveFactory::detectArchiveTypeAtPath(path));
    EXPECT_NE(a, nullptr) << archive;
    if (!a) return o;
    Messages m;
    a->setDelegate(&m);
    QvErrorRef error;
    EXPECT_TRUE(a->loadWithPassword(std::nullopt, &error)) << archive;
    for (int64_t i = 0; i < a->numberOfFiles(); ++i)
      if (auto d = a->fileInArchive(i, &error)) o.listed.insert(d->filename());
    QvArcExtractOptions options;
    options.setExtractTo(dir() + "/" + to);
    if (auto info = a->supportInfo(); info && info->supportsExtractProcessAllFiles()) options.setProcessAllFiles(true);
    o.extracted = a->extractFilesWithOptions(options, &error);
    a->setDelegate(nullptr);
    o.said = m.said;
    if (!fs::exists(dir() + "/" + to)) return o;
    for (const auto& e : fs::recursive_directory_iterator(dir() + "/" + to)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      o.written.insert(fs::relative(e.path(), dir() + "/" + to).string() + ": " + text.str());
    }
    return o;
  }
};

TEST_F(MemberNames, ComeOutOfEveryFormatAsTheyWereArchived) {
  std::set<std::string> names, files;
  fs::create_directories(dir() + "/src");
  for (const char* n : kNames) {
    std::ofstream(dir() + "/src/" + n) << "data of " << n;
    names.insert(n);
    files.insert(std::string(n) + ": data of " + n);
  }
  ASSERT_EQ(Sh("cd src && 7z a -bd ../names.7z . >/dev/null"), 0);
  ASSERT_EQ(Sh("python3 - <<'EOF'\n"
               "import io, os, struct, tarfile, zipfile\n"
               "names = sorted(os.listdir(b'src'))\n"
               "with zipfile.ZipFile('names.zip', 'w') as z:\n"
               "    for n in names: z.writestr(n.decode(), open(b'src/' + n, 'rb').read())\n"
               "with tarfile.open('names.tar', 'w', format=tarfile.PAX_FORMAT) as t:\n"
               "    for n in names: t.add(b'src/' + n, arcname=n.decode())\n"
               "def crc16(data, crc=0):\n"
               "    for b in data:\n"
               "        crc ^= b\n"
               "        for _ in range(8): crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1\n"
               "    return crc\n"
               "def lha(name, data):\n"
               "    exts = [b'\\x00\\x00\\x00', b'\\x01' + name]\n"
               "    body = b''.join(struct.pack('<H', len(e) + 2) + e for e in exts) + struct.pack('<H', 0)\n"
               "    fixed = b'-lh0-' + struct.pack('<IIIBBH', len(data), len(data), 1700000000, 0x20, 2, crc16(data)) "
               "+ b'U' + body[:2]\n"
               "    hdr = fixed + body[2:]\n"
               "    hdr = struct.pack('<H', len(hdr) + 2) + hdr\n"
               "    at = 2 + len(fixed) + 1\n"
               "    return hdr[:at] + struct.pack('<H', crc16(hdr)) + hdr[at + 2:] + data\n"
               "open('names.lzh', 'wb').write(b''.join(lha(n, open(b'src/' + n, 'rb').read()) for n in names) + b'\\0')\n"
               "EOF"),
            0);
  for (const char* archive : {"names.7z", "names.zip", "names.tar", "names.lzh"}) {
    SCOPED_TRACE(archive);
    const Outcome o = Run(archive, std::string("out-") + archive);
    EXPECT_TRUE(o.extracted) << o.said;
    EXPECT_EQ(o.listed, names);
    EXPECT_EQ(o.written, files);
  }
}

TEST_F(MemberNames, A7zNameWithHalfAPairIsLeftOutAndSaid) {
  fs::create_directories(dir() + "/lone");
  std::ofstream(dir() + "/lone/aQb.txt") << "lone";
  std::ofstream(dir() + "/lone/ok.txt") << "fine";
  // The Q of the uncompressed header's name becomes a lone high surrogate, and the CRCs follow.
  ASSERT_EQ(Sh("cd lone && 7z a -bd -mhc=off ../lone.7z . >/dev/null && cd .. && python3 - <<'EOF'\n"
               "import struct, zlib\n"
               "d = bytearray(open('lone.7z', 'rb').read())\n"
               "off, size = struct.unpack_from('<QQ', d, 12)\n"
               "i = d.find('aQb'.encode('utf-16-le'), 32 + off)\n"
               "d[i + 2:i + 4] = b'\\x00\\xd8'\n"
               "struct.pack_into('<I', d, 28, zlib.crc32(d[32 + off:32 + off + size]))\n"
               "struct.pack_into('<I', d, 8, zlib.crc32(d[12:32]))\n"
               "open('lone.7z', 'wb').write(d)\n"
               "EOF"),
            0);
  const Outcome o = Run("lone.7z", "out");
  EXPECT_EQ(o.listed, (std::set<std::string>{"a\xEF\xBF\xBD" "b.txt", "ok.txt"}));
  EXPECT_FALSE(o.extracted);
  EXPECT_EQ(o.written, std::set<std::string>{"ok.txt: fine"});
  EXPECT_NE(o.said.find("\"a\xEF\xBF\xBD" "b.txt\""), std::string::npos) << o.said;
}

}  // namespace

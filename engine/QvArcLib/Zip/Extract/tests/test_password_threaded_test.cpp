// The Zip archive's test, extended test and password check through their option objects: traditional,
// AES-128 and AES-256 members from zip, 7z and our own writer with right, wrong and empty passwords; a
// wrong password that passes the traditional one-byte check by chance; an archive without encryption;
// the selection of the extended test and of the password check; the summary lines; the record report of
// test option 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChangeTestSupport.h"
#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvLib/QvHooks.h"
#include "RunTestSupport.h"
#include "ZipTestSupport.h"

using namespace QvArcLib;

namespace {

std::string Fixtures() { return "python3 " + zipw::Quote(zipt::SourceDir() + "/engine/QvArcLib/Zip/Extract/tests/password_fixtures.py"); }

void Shell(const std::string& cmd) {
  std::string out;
  ASSERT_EQ(zipw::Sh(cmd, &out), 0) << cmd << "\n" << out;
}

// Five small text members a.txt .. e.txt in dir/src.
void MakeSources(const zipw::TempDir& dir) {
  Shell("mkdir -p " + zipw::Quote(dir / "src"));
  for (char c = 'a'; c <= 'e'; ++c) zipc::Touch(dir / ("src/" + std::string(1, c) + ".txt"), std::string(3000, c) + "\n");
}

// An archive of the five members encrypted with one scheme by one writer.
std::string Encrypted(const zipw::TempDir& dir, const std::string& kind) {
  const std::string zip = dir / (kind + ".zip");
  const std::string cd = "cd " + zipw::Quote(dir / "src") + " && ";
  if (kind == "zip-traditional") Shell(cd + "zip -q -P secret " + zipw::Quote(zip) + " a.txt b.txt c.txt d.txt e.txt");
  if (kind == "7z-aes128") Shell(cd + "7z a -bd -tzip -psecret -mem=AES128 " + zipw::Quote(zip) + " a.txt b.txt c.txt d.txt e.txt >/dev/null");
  if (kind == "7z-aes256") Shell(cd + "7z a -bd -tzip -psecret -mem=AES256 " + zipw::Quote(zip) + " a.txt b.txt c.txt d.txt e.txt >/dev/null");
  if (kind.rfind("own-", 0) == 0) {
    QvZipFile z{QvLib::FidString(zip.c_str())};
    QvArcAddOptions o(z.SupportInfo());
    for (char c = 'a'; c <= 'e'; ++c) o.AddIncludeFilespec(zipc::Spec(dir / ("src/" + std::string(1, c) + ".txt")));
    o.SetEncryptionMethodOption(kind == "own-traditional" ? kQvEncOptZip20 : kind == "own-aes128" ? kQvEncOptAes128 : kQvEncOptAes256);
    o.SetEncryptionPassword(QvLib::QvString("secret"));
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(z.AddFiles(o, err)) << err.id;
  }
  return zip;
}

QvArcTestOptions TestOptions(QvZipFile& z, const char* password, int option = 1) {
  QvArcTestOptions t(z.SupportInfo());
  t.SetTestOption(QvTestOption(option));
  if (password) t.SetEncryptionPassword(QvLib::QvString(password));
  return t;
}

QvArcExtractOptions Select(QvZipFile& z, const std::vector<std::string>& names) {
  QvArcExtractOptions e(z.SupportInfo());
  for (const std::string& n : names) e.AddIncludeFile(QvExtractFile(QvLib::FidString(n.c_str()), 0));
  return e;
}

}  // namespace

// Every writer and scheme: the right password passes the test and the check; a wrong or an empty one
// (the prompt refused) fails both with 221 and counts every member as skipped for its password.
TEST(ZipTestAndPasswordCheck, RightWrongAndEmptyPasswordsOfEveryScheme) {
  zipw::TempDir dir;
  MakeSources(dir);
  for (const char* kind : {"zip-traditional", "7z-aes128", "7z-aes256", "own-traditional", "own-aes128", "own-aes256"}) {
    SCOPED_TRACE(kind);
    const std::string zip = Encrypted(dir, kind);
    // About one wrong password in 256 passes a traditional member's check byte (the header is random
    // for each archive); the wrong password here passes none, so that every member is skipped for it.
    std::string wrong = "not-the-one";
    if (std::string(kind).find("traditional") != std::string::npos) {
      ASSERT_EQ(zipw::Sh(Fixtures() + " miss " + zipw::Quote(zip), &wrong), 0) << wrong;
      wrong.erase(wrong.find_last_not_of("\n") + 1);
    }
    struct Case {
      const char* password;
      bool ok;
    } cases[] = {{"secret", true}, {wrong.c_str(), false}, {"", false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.password);
      {
        zipr::Loaded a(zip);
        ASSERT_TRUE(a.loaded) << a.err.id;
        QvLib::QvErrorInfo err;
        EXPECT_EQ(a.zip.TestFiles(TestOptions(a.zip, c.password), err), c.ok) << err.id;
        EXPECT_EQ(err.id, c.ok ? 0 : 221);
        if (c.ok) EXPECT_EQ(a.cb.Summary(), std::vector<int>{510});
        else EXPECT_EQ(a.cb.Summary(), (std::vector<int>{509, 513}));
        if (!c.ok) { EXPECT_NE(a.cb.TextOf(513).find("5 files skipped"), std::string::npos); }
      }
      {
        zipr::Loaded a(zip);
        QvArcExtractOptions all(a.zip.SupportInfo());
        all.SetProcessAllFiles(true);
        QvLib::QvErrorInfo err;
        EXPECT_EQ(a.zip.PasswordCheck(TestOptions(a.zip, c.password), all, err), c.ok) << err.id;
        EXPECT_EQ(err.id, c.ok ? 0 : 221);
      }
    }
  }
}

// About one wrong password in 256 passes the traditional header's check byte: the member's data then
// fails its check, and neither the test nor the password check reports success.
TEST(ZipTestAndPasswordCheck, AWrongPasswordThatPassesTheCheckByteStillFails) {
  zipw::TempDir dir;
  MakeSources(dir);
  const std::string zip = Encrypted(dir, "zip-traditional");
  std::string chance;
  ASSERT_EQ(zipw::Sh(Fixtures() + " chance " + zipw::Quote(zip), &chance), 0) << chance;
  chance.erase(chance.find_last_not_of("\n") + 1);
  zipr::Loaded a(zip);
  QvArcExtractOptions first = Select(a.zip, {"a.txt"});
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(a.zip.PasswordCheck(TestOptions(a.zip, chance.c_str()), first, err));
  EXPECT_GE(err.level, QvLib::kQvLevelSevere) << err.id;
  EXPECT_NE(err.id, 0);
  EXPECT_FALSE(a.cb.Saw(510));
  EXPECT_FALSE(a.cb.Saw(594));  // never "Tested OK"
}

// Nothing is encrypted: any password passes.
TEST(ZipTestAndPasswordCheck, AnArchiveWithoutEncryptionPassesAnyPassword) {
  zipw::TempDir dir;
  MakeSources(dir);
  Shell("cd " + zipw::Quote(dir / "src") + " && zip -q " + zipw::Quote(dir / "plain.zip") + " a.txt b.txt c.txt");
  zipr::Loaded a(dir / "plain.zip");
  QvArcExtractOptions all(a.zip.SupportInfo());
  all.SetProcessAllFiles(true);
  QvLib::QvErrorInfo err;
  EXPECT_TRUE(a.zip.PasswordCheck(TestOptions(a.zip, "whatever"), all, err)) << err.id;
  EXPECT_EQ(a.cb.Count(594), 3);
  EXPECT_EQ(a.cb.Summary(), std::vector<int>{510});
}

// The password check tests only what the caller's extract options select; the extended test its own
// include and exclude lists; a selection of nothing ends with 505 and 21 and no summary.
TEST(ZipTestAndPasswordCheck, SelectionsOfTheCheckAndTheExtendedTest) {
  zipw::TempDir dir;
  MakeSources(dir);
  const std::string zip = Encrypted(dir, "7z-aes256");
  {
    zipr::Loaded a(zip);
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(a.zip.PasswordCheck(TestOptions(a.zip, "secret"), Select(a.zip, {"b.txt", "d.txt"}), err)) << err.id;
    EXPECT_EQ(a.cb.Count(594), 2);
    EXPECT_EQ(a.cb.Summary(), std::vector<int>{510});
  }
  {
    zipr::Loaded a(zip);
    QvLib::QvErrorInfo err;
    QvArcExtractOptions none(a.zip.SupportInfo());  // not process-all, no includes
    EXPECT_FALSE(a.zip.PasswordCheck(TestOptions(a.zip, "secret"), none, err));
    EXPECT_EQ(err.id, 21);
    EXPECT_EQ(err.level, QvLib::kQvLevelWarning);
    EXPECT_TRUE(a.cb.Saw(505));
    EXPECT_TRUE(a.cb.Summary().empty());
  }
  {
    zipr::Loaded a(zip);
    QvArcExtTestOptions ext(a.zip.SupportInfo());
    ext.SetEncryptionPassword(QvLib::QvString("secret"));
    ext.AddIncludeFile(QvExtractFile(QvLib::FidString("*.txt"), 0));
    ext.AddExcludeFile(QvLib::FidString("c.txt"));
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(a.zip.TestFiles(ext, err)) << err.id;
    EXPECT_EQ(a.cb.Count(594), 4);
  }
  {
    zipr::Loaded a(zip);
    QvArcExtTestOptions ext(a.zip.SupportInfo());
    ext.AddIncludeFile(QvExtractFile(QvLib::FidString("nothing*"), 0));
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(a.zip.TestFiles(ext, err));
    EXPECT_EQ(err.id, 21);
    EXPECT_TRUE(a.cb.Saw(505));
    EXPECT_TRUE(a.cb.Summary().empty());
  }
}

// Summary lines and codes of the test's table: a damaged member (596, 507, 247); one tested and one of
// an unknown method (512, 516, 224); only unknown methods (505, 21, no summary).
TEST(ZipTestAndPasswordCheck, SummaryLinesAndCodes) {
  zipw::TempDir dir;
  // Method 11 is no method this engine reads; the CRC of bad.txt is off by one.
  zipr::Python(R"(
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('good.txt', b'good data\n' * 100)
    z.writestr('odd.bin', b'x' * 50)
with zipfile.ZipFile(sys.argv[2], 'w') as z:
    z.writestr('odd.bin', b'x' * 50)
with zipfile.ZipFile(sys.argv[3], 'w') as z:
    z.writestr('good.txt', b'good data\n' * 100)
    z.writestr('bad.txt', b'bad data\n' * 100)
# Changes the method or the CRC-32 in the member's local and central header.
def patch(path, name, method=None, crc_delta=0):
    b = bytearray(open(path, 'rb').read())
    for sig, name_at, start, method_at, crc_at in ((b'PK\x03\x04', 26, 30, 8, 14), (b'PK\x01\x02', 28, 46, 10, 16)):
        p = b.find(sig)
        while p >= 0:
            n = struct.unpack_from('<H', b, p + name_at)[0]
            if bytes(b[p + start:p + start + n]) == name.encode():
                if method is not None: struct.pack_into('<H', b, p + method_at, method)
                if crc_delta: struct.pack_into('<I', b, p + crc_at, (struct.unpack_from('<I', b, p + crc_at)[0] + crc_delta) & 0xffffffff)
            p = b.find(sig, p + 4)
    open(path, 'wb').write(bytes(b))
patch(sys.argv[1], 'odd.bin', method=11)
patch(sys.argv[2], 'odd.bin', method=11)
patch(sys.argv[3], 'bad.txt', crc_delta=1)
)", {dir / "mixed.zip", dir / "odd.zip", dir / "crc.zip"});
  {
    zipr::Loaded a(dir / "mixed.zip");
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(a.zip.TestFiles(TestOptions(a.zip, nullptr), err));
    EXPECT_EQ(err.id, 224);
    EXPECT_EQ(err.level, QvLib::kQvLevelSevere);
    EXPECT_NE(a.cb.TextOf(331).find("is 11"), std::string::npos) << a.cb.TextOf(331);
    EXPECT_EQ(a.cb.Summary(), (std::vector<int>{512, 516}));
  }
  {
    zipr::Loaded a(dir / "odd.zip");
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(a.zip.TestFiles(TestOptions(a.zip, nullptr), err));
    EXPECT_EQ(err.id, 21);
    EXPECT_EQ(err.level, QvLib::kQvLevelWarning);
    EXPECT_LT(a.cb.Index(331), a.cb.Index(505));
    EXPECT_TRUE(a.cb.Summary().empty());
  }
  {
    zipr::Loaded a(dir / "crc.zip");
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(a.zip.TestFiles(TestOptions(a.zip, nullptr), err));
    EXPECT_EQ(err.id, 247);
    EXPECT_NE(a.cb.TextOf(596).find("\"bad.txt\""), std::string::npos) << a.cb.TextOf(596);
    EXPECT_EQ(a.cb.Summary(), std::vector<int>{507});
    EXPECT_EQ(a.cb.Count(594), 1);  // good.txt still tested OK
  }
}

// Test option 2: the end records and every member's records are reported (status lines 587) before the
// first member is tested, and each tested member ends with an empty report line. Another option value is
// a caller's fault, reported through the assertion hook.
TEST(ZipTestAndPasswordCheck, OptionTwoReportsTheRecords) {
  zipw::TempDir dir;
  MakeSources(dir);
  Shell("cd " + zipw::Quote(dir / "src") + " && zip -q " + zipw::Quote(dir / "plain.zip") + " a.txt b.txt");
  {
    zipr::Loaded a(dir / "plain.zip");
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(a.zip.TestFiles(TestOptions(a.zip, nullptr, 2), err)) << err.id;
    const int firstReport = a.cb.Index(587), firstTest = a.cb.Index(475);
    ASSERT_GE(firstReport, 0);
    EXPECT_LT(firstReport, firstTest);
    std::string report;
    for (const auto& l : a.cb.lines)
      if (l.id == 587) report += l.text;
    EXPECT_NE(report.find("b.txt"), std::string::npos);
    EXPECT_GT(a.cb.Count(587), 10);
  }
  {
    zipr::Loaded a(dir / "plain.zip");
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(a.zip.TestFiles(TestOptions(a.zip, nullptr, 1), err)) << err.id;
    EXPECT_FALSE(a.cb.Saw(587));
  }
  {
    zipr::Loaded a(dir / "plain.zip");
    const unsigned long before = QvLib::QvHookReportCount();
    QvLib::QvErrorInfo err;
    a.zip.TestFiles(TestOptions(a.zip, nullptr, 3), err);
    EXPECT_GT(QvLib::QvHookReportCount(), before);
  }
}

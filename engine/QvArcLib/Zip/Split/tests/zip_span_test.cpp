// Part lookup of split input: the name forms found beside the archive, the switch to the plain form
// from part 100 on, Zipx names, and reads that run from one part into the next.
#include <gtest/gtest.h>

#include "QvArcLib/Zip/Load/QvReadBuffer.h"
#include "QvArcLib/Zip/Split/QvSpanInput.h"
#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "ZipTestSupport.h"

using namespace QvArcLib;

namespace {

struct Host : QvZipNullHost {
  explicit Host(const std::string& name) : QvZipNullHost(QvLib::FidString(name.c_str())) {}
  bool ZipLocationPrompt(const QvLib::FidString&, QvLib::FidString&, int part, QvLib::FidList& names, int&) override {
    asked.push_back(part);
    QvLib::FidString n;
    names.ResetToBeginning();
    while (names.Next(n)) listed.push_back(n.Utf8());
    return false;
  }
  std::vector<int> asked;
  std::vector<std::string> listed;
};

std::string Base(const std::string& p) { return p.substr(p.find_last_of('/') + 1); }

}  // namespace

TEST(ZipSpan, NameFormsOfParts) {
  zipt::TempDir t;
  struct Case {
    const char* archive;
    std::vector<std::string> parts;  // parts 1.. in order, the archive last
    NAME_TYPE type;
  } cases[] = {
      {"data.zip", {"data.z01", "data.z02"}, kNameZForm},
      {"data.bin", {"data.bin.z01", "data.bin.z02"}, kNameExtZForm},
      {"data.zipx", {"data.zx01"}, kNameZForm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    std::string dir = t / (std::string("d") + c.archive);
    std::filesystem::create_directories(dir);
    for (size_t i = 0; i < c.parts.size(); ++i) zipt::WriteFile(dir + "/" + c.parts[i], std::string(10, char('a' + i)));
    zipt::WriteFile(dir + "/" + c.archive, "last part");
    Host host(dir + "/" + c.archive);
    QvSpanInput in(host);
    ASSERT_TRUE(in.Open(QvLib::FidString((dir + "/" + c.archive).c_str()), 0x8000, 0x40));
    const long long last = static_cast<long long>(c.parts.size());
    in.SetDiskInfo(last, last);
    for (long long p = 0; p < last; ++p) {
      ASSERT_TRUE(in.ChangeDiskette(p));
      EXPECT_EQ(Base(in.CurrentFileName().Utf8()), c.parts[static_cast<size_t>(p)]);
      EXPECT_EQ(in.NameType(), c.type);
    }
    ASSERT_TRUE(in.ChangeDiskette(last));
    EXPECT_EQ(Base(in.CurrentFileName().Utf8()), c.archive);
    EXPECT_TRUE(host.asked.empty());
    // A read from the first part runs on through every part, recording where each begins.
    ASSERT_EQ(in.Seek(0, 0, QvLib::kQvSeekBegin), 0);
    char buf[64];
    int got = in.Read(buf, sizeof buf, 0);
    EXPECT_EQ(got, static_cast<int>(10 * c.parts.size() + 9));
    EXPECT_EQ(in.Boundaries().size(), c.parts.size());
    EXPECT_FALSE(in.ChangeDiskette(last + 1));
  }
}

TEST(ZipSpan, PlainFormFromPartHundredAndThePrompt) {
  zipt::TempDir t;
  for (int n = 1; n <= 99; ++n) {
    char name[32];
    snprintf(name, sizeof name, "data.z%02d", n);
    zipt::WriteFile(t / name, "p");
  }
  zipt::WriteFile(t / "data.100", "q");
  zipt::WriteFile(t / "data.101", "r");
  zipt::WriteFile(t / "data.zip", "last");
  Host host(t / "data.zip");
  QvSpanInput in(host);
  ASSERT_TRUE(in.Open(QvLib::FidString((t / "data.zip").c_str()), 0x8000, 0x40));
  in.SetDiskInfo(102, 102);
  ASSERT_TRUE(in.ChangeDiskette(98));
  EXPECT_EQ(Base(in.CurrentFileName().Utf8()), "data.z99");
  ASSERT_TRUE(in.ChangeDiskette(99));
  EXPECT_EQ(Base(in.CurrentFileName().Utf8()), "data.100");
  EXPECT_EQ(in.NameType(), kNamePlain);
  ASSERT_TRUE(in.ChangeDiskette(100));
  EXPECT_EQ(Base(in.CurrentFileName().Utf8()), "data.101");
  EXPECT_TRUE(host.asked.empty());
  // Part 102 exists nowhere: the user is asked, with the candidate tried listed; refusing interrupts.
  try {
    in.ChangeDiskette(101);
    ADD_FAILURE() << "missing part found";
  } catch (const QvLib::QvFatalError& e) {
    EXPECT_EQ(e.GetID(), 8);
  }
  EXPECT_EQ(host.asked, std::vector<int>{102});
  EXPECT_EQ(host.listed, std::vector<std::string>{"data.102"});
}

TEST(ZipSpan, ReadBufferMapsPositionsToParts) {
  zipt::TempDir t;
  zipt::WriteFile(t / "s.z01", std::string(700, 'a'));
  zipt::WriteFile(t / "s.z02", std::string(300, 'b'));
  zipt::WriteFile(t / "s.zip", std::string(100, 'c'));
  Host host(t / "s.zip");
  auto in = std::make_shared<QvSpanInput>(host);
  ASSERT_TRUE(in->Open(QvLib::FidString((t / "s.zip").c_str()), 0x8000, 0x40));
  in->SetDiskInfo(2, 2);
  QvReadBuffer rb(host, in, 4096);
  ASSERT_TRUE(rb.LSEEK_SPANNED(0, 0));
  ASSERT_EQ(rb.ReadBuffer(nullptr, 690), 690);
  EXPECT_EQ(rb.GetReadBufferDisk(), 0);
  EXPECT_EQ(rb.GetReadBufferPointer(), 690);
  rb.SetupSpanCheck();
  ASSERT_EQ(rb.ReadBuffer(nullptr, 20), 20);  // 690..710 crosses into part 1 at 700
  EXPECT_TRUE(rb.CheckForSpannedRecord());
  EXPECT_EQ(rb.GetReadBufferDisk(), 1);
  EXPECT_EQ(rb.GetReadBufferPointer(), 10);
  ASSERT_TRUE(rb.ResetBufferToNewDiskette());
  char b = 0;
  ASSERT_EQ(rb.ReadBuffer(&b, 1), 1);  // the first byte of part 1
  EXPECT_EQ(b, 'b');
  EXPECT_EQ(rb.GetReadBufferDisk(), 1);
  EXPECT_EQ(rb.GetReadBufferPointer(), 1);
  // A record that starts exactly on the boundary belongs to the later part.
  ASSERT_TRUE(rb.LSEEK_SPANNED(0, 0));
  ASSERT_EQ(rb.ReadBuffer(nullptr, 700), 700);
  rb.SetupSpanCheck();
  ASSERT_EQ(rb.ReadBuffer(nullptr, 20), 20);
  EXPECT_FALSE(rb.CheckForSpannedRecord());
  // Seeks inside the buffered window reuse it; the last part ends the data.
  ASSERT_TRUE(rb.LSEEK_SPANNED(2, 50));
  char c = 0;
  ASSERT_EQ(rb.ReadBuffer(&c, 1), 1);
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(rb.ReadBuffer(nullptr, 1000), 49);
}

// The user names the folder that holds a part moved away from the others; later parts are still
// looked for beside the one found.
TEST(ZipSpan, PartFoundInTheFolderTheUserNames) {
  zipt::TempDir t;
  std::filesystem::create_directories(t / "elsewhere");
  zipt::WriteFile(t / "data.z01", "one");
  zipt::WriteFile(t / "elsewhere/data.z02", "two");
  zipt::WriteFile(t / "elsewhere/data.z03", "three");
  zipt::WriteFile(t / "data.zip", "last");
  struct Answering : Host {
    using Host::Host;
    std::string where;
    bool ZipLocationPrompt(const QvLib::FidString& a, QvLib::FidString& folder, int part, QvLib::FidList& names,
                           int& choice) override {
      Host::ZipLocationPrompt(a, folder, part, names, choice);
      folder = QvLib::FidString(where.c_str());
      choice = 1;
      return true;
    }
  } host(t / "data.zip");
  host.where = t / "elsewhere";
  QvSpanInput in(host);
  ASSERT_TRUE(in.Open(QvLib::FidString((t / "data.zip").c_str()), 0x8000, 0x40));
  in.SetDiskInfo(3, 3);
  ASSERT_TRUE(in.ChangeDiskette(0));
  ASSERT_TRUE(in.ChangeDiskette(1));
  EXPECT_EQ(in.CurrentFileName().Utf8(), t / "elsewhere/data.z02");
  EXPECT_EQ(host.asked, std::vector<int>{2});
  EXPECT_EQ(host.listed, std::vector<std::string>{"data.z02"});
  ASSERT_TRUE(in.ChangeDiskette(2));
  EXPECT_EQ(in.CurrentFileName().Utf8(), t / "elsewhere/data.z03");
  EXPECT_EQ(host.asked.size(), 1u);
  ASSERT_TRUE(in.ChangeDiskette(3));
  EXPECT_EQ(in.CurrentFileName().Utf8(), t / "data.zip");
}

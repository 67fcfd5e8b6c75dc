// Damaged-archive scan with data tests run ahead on worker threads: on every kind of damage the members,
// their checks and sizes, and the notes in order are those of the one-thread scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvArcLib/Zip/Repair/QvZipScanner.h"
#include "ZipTestSupport.h"

using namespace QvArcLib;
using zipt::Quote;
using zipt::Sh;
using zipt::TempDir;

namespace {

// Builds damaged archives with a Python script, compares a scan on four threads with a scan on
// one, and then breaks a scan off from inside its note callback. Scan opens the file, sets the
// thread count and returns the result by value, so source and scanner are gone by the time results
// are compared. When a vector is passed, the sink also appends each note's message to it, a second
// record of the order beside the returned notes.
QvZipScanResult Scan(const std::string& path, int threads, std::vector<int>* sunk = nullptr) {
  QvZipFileScanSource source;
  EXPECT_TRUE(source.Open(path));
  QvZipScanner scanner(source);
  scanner.SetThreads(threads);
  if (sunk) scanner.SetNoteSink([sunk](const QvZipScanNote& n) { sunk->push_back(n.message); });
  return scanner.Scan();
}

}  // namespace

TEST(ZipScanThreaded, SameResultAsOneThread) {
  TempDir dir;
  const std::string script = zipt::SourceDir() + "/engine/QvArcLib/Zip/Repair/tests/scanfixtures.py";
  for (const char* kind : {"truncated", "nocd", "overwritten", "prefixed", "streamed", "shortsize", "zeroname",
                           "badnames", "methods", "aesmissing"}) {
    SCOPED_TRACE(kind);
    std::string path = dir / (std::string(kind) + ".zip");
    Sh("python3 " + Quote(script) + " damaged " + kind + " " + Quote(path));
    std::vector<int> sunk1, sunk4;
    QvZipScanResult one = Scan(path, 1, &sunk1);
    QvZipScanResult four = Scan(path, 4, &sunk4);
    // Fatal on a mismatch, because the loop below indexes both lists with the same k.
    ASSERT_EQ(four.members.size(), one.members.size());
    for (size_t k = 0; k < one.members.size(); ++k) {
      EXPECT_EQ(four.members[k].fixedName, one.members[k].fixedName);
      EXPECT_EQ(four.members[k].headerOffset, one.members[k].headerOffset);
      EXPECT_EQ(four.members[k].compressedSize, one.members[k].compressedSize);
      EXPECT_EQ(four.members[k].crc32, one.members[k].crc32);
      EXPECT_EQ(four.members[k].check, one.members[k].check);
      EXPECT_EQ(four.members[k].descriptorSize, one.members[k].descriptorSize);
    }
    ASSERT_EQ(four.notes.size(), one.notes.size());
    for (size_t k = 0; k < one.notes.size(); ++k) {
      EXPECT_EQ(four.notes[k].message, one.notes[k].message);
      EXPECT_EQ(four.notes[k].params, one.notes[k].params);
    }
    // Compares the order in which the sinks received the notes, apart from the lists the scans
    // returned.
    EXPECT_EQ(sunk4, sunk1);
  }
}

TEST(ZipScanThreaded, AbortFromTheNoteSinkStopsTheWorkers) {
  TempDir dir;
  const std::string script = zipt::SourceDir() + "/engine/QvArcLib/Zip/Repair/tests/scanfixtures.py";
  std::string path = dir / "nocd.zip";
  Sh("python3 " + Quote(script) + " damaged nocd " + Quote(path));
  QvZipFileScanSource source;
  ASSERT_TRUE(source.Open(path));
  QvZipScanner scanner(source);
  scanner.SetThreads(4);
  int seen = 0;
  scanner.SetNoteSink([&](const QvZipScanNote&) {
    // The fifth note ends the scan, so the nocd archive has to yield at least five notes; with
    // fewer, nothing is thrown and the test fails.
    if (++seen == 5) throw QvLib::QvFatalError(8);
  });
  EXPECT_THROW(scanner.Scan(), QvLib::QvFatalError);
}

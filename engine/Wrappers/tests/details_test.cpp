// The member-details object, the error object with the application's lookup, and the value
// conversions between engine time stamps and dates.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "QvArcLib/Core/QvFileDetails.h"
#include "Wrappers/QvConversion.h"
#include "Wrappers/QvFileDetailsAccess.h"
#include "qvengine/QvArchive.h"
#include "qvengine/QvErrorDescription.h"
#include "qvengine/QvFileDetails.h"

namespace {

// Covers a record with nothing set, then the setters. An unknown size reads as -1, and encryption
// method 2 counts as not encrypted, as 0 does further down, while 3 counts as encrypted.
TEST(FileDetails, AbsentFieldsAndSetters) {
  std::unique_ptr<QvFileDetails> d = QvEmptyFileDetails();
  EXPECT_EQ(d->filename(), "");
  EXPECT_EQ(d->uncompressedSize(), -1);
  EXPECT_EQ(d->compressedSize(), -1);
  EXPECT_EQ(d->encryptionMethod(), 2);
  EXPECT_FALSE(d->encrypted());
  EXPECT_FALSE(d->isDirectory());
  EXPECT_FALSE(d->symlink());
  EXPECT_FALSE(d->comment().has_value());
  EXPECT_FALSE(d->dateModified().has_value());
  EXPECT_FALSE(d->crc32().has_value());
  EXPECT_EQ(d->compressionMethod(), 0);

  // Zero is a real size and must stay distinct from the -1 of an absent one.
  d->setUncompressedSize(0);
  EXPECT_EQ(d->uncompressedSize(), 0);
  d->setEncryptionMethod(3);
  EXPECT_TRUE(d->encrypted());
  d->setEncryptionMethod(0);
  EXPECT_FALSE(d->encrypted());
  d->setComment(std::string("first"));
  d->setComment(std::nullopt);
  EXPECT_EQ(d->comment(), "first") << "a null comment leaves the earlier one";
  d->setFilename(std::string("a/b.txt"));
  // This read is needed: it gives the object a name to cache, without which the next change could
  // not show that the cache is dropped.
  EXPECT_EQ(d->filename(), "a/b.txt");
  d->setFilename(std::string("ü/ß.txt"));
  EXPECT_EQ(d->filename(), "ü/ß.txt") << "setting drops the cached name";
  d->setIsDirectory(true);
  EXPECT_TRUE(d->isDirectory());

  // Replaces the attributes in the engine's record with a set that has just the symlink flag, so
  // the directory flag must be added again by the setter without wiping the others.
  QvLib::QvFileAttributes a;
  a.SetSymlink(true);
  QvFileDetailsAccess::Record(*d).SetFileAttributes(a);
  d->setIsDirectory(true);
  EXPECT_TRUE(d->isDirectory());
  EXPECT_TRUE(d->symlink()) << "the other attributes stay";

  // Presence and value are kept apart: the record says it has a time stamp, yet reading it gives
  // no date.
  d->setDateModified(std::nullopt);
  EXPECT_TRUE(QvFileDetailsAccess::Record(*d).HasTimeStamp()) << "an unset time still counts as present";
  EXPECT_FALSE(d->dateModified().has_value());

  QvFileDetails copy = *d;
  EXPECT_EQ(copy.filename(), "ü/ß.txt");
  EXPECT_NE(copy.description().find("filename:         ü/ß.txt"), std::string::npos);
}

TEST(Conversion, TimeStampsAreLocalTimeToTheMillisecond) {
  // The conversion depends on the zone of the process, so the test fixes one. tzset makes the C
  // library take up the changed variable.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  QvLib::QvTimeStamp t(2024, 7, 1, 12, 30, 15, 250);
  std::optional<QvDate> d = QvWrappers::DateWithQvTimeStamp(t);
  ASSERT_TRUE(d);
  // 12:30:15 in Berlin's summer is 10:30:15 UTC.
  auto since = std::chrono::duration_cast<std::chrono::milliseconds>(d->time_since_epoch()).count();
  EXPECT_EQ(since, 1719829815250LL);
  // The way back must run in the same zone, or the hour would not return as 12.
  QvLib::QvTimeStamp back = QvWrappers::QvTimeStampOf(*d);
  EXPECT_EQ(back.GetHour(), 12);
  EXPECT_EQ(back.GetMillisecond(), 250);

  QvDate whole = std::chrono::system_clock::from_time_t(1700000000);
  EXPECT_EQ(QvWrappers::MilliSeconds(whole + std::chrono::microseconds(1500)), 1) << "1.5 ms truncates to 1";
  // Rounding would give 2 for 1999 microseconds; the expected 1 shows that this direction
  // truncates as MilliSeconds does.
  EXPECT_EQ(QvWrappers::QvTimeStampOf(whole + std::chrono::microseconds(1999)).GetMillisecond(), 1);
  EXPECT_FALSE(QvWrappers::QvTimeStampOf(std::nullopt).IsSet());
  // The variable belongs to the whole process, so it is cleared to keep later tests from running
  // in Berlin's time.
  unsetenv("TZ");
  tzset();
}

// Stamps at and beyond the ends of what a QvDate holds (1677-09-21 to 2262-04-11 UTC): inside they
// convert to the second, outside they have no date; none may wrap or overflow the clock's count.
struct EdgeCase {
  // The parts of a local time. They match utcSeconds only while the zone is UTC, as in the first
  // loop of the test below.
  int year, month, day, hour, minute, second, millisecond;
  bool hasDate;
  // Whole seconds, without the millisecond part.
  long long utcSeconds;  // when it has one
};
// The ends follow from a signed 64-bit count of nanoseconds, about 9223372036.85 seconds either
// side of 1970. 23:47:15.999 in 2262 is second 9223372035 and fits, while 23:47:17 is 9223372037
// and does not. At the lower end 00:12:43.999 has no date: its whole second, -9223372037, already
// lies below the least count.
const EdgeCase kEdges[] = {
    {1, 1, 1, 0, 0, 0, 0, false, 0},
    {1601, 1, 1, 0, 0, 0, 0, false, 0},  // an NTFS time of 0
    {1677, 9, 21, 0, 12, 43, 999, false, 0},
    {1677, 9, 21, 0, 12, 45, 0, true, -9223372035LL},
    {1901, 12, 13, 20, 45, 52, 0, true, -2147483648LL},  // the least 32-bit Unix time
    {1970, 1, 1, 0, 0, 0, 0, true, 0},
    {1980, 1, 1, 0, 0, 0, 0, true, 315532800LL},      // the first DOS time
    {2038, 1, 19, 3, 14, 7, 0, true, 2147483647LL},   // the last 32-bit Unix time
    {2107, 12, 31, 23, 59, 58, 0, true, 4354819198LL},  // the last DOS time
    {2262, 4, 11, 23, 47, 15, 999, true, 9223372035LL},
    {2262, 4, 11, 23, 47, 17, 0, false, 0},
    {3000, 1, 1, 0, 0, 0, 0, false, 0},
    {9999, 12, 31, 23, 59, 59, 999, false, 0},
};

TEST(Conversion, DatesAtTheEdgesOfTheClock) {
  setenv("TZ", "UTC", 1);
  tzset();
  for (const EdgeCase& c : kEdges) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    QvLib::QvTimeStamp t(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
    std::optional<QvDate> d = QvWrappers::DateWithQvTimeStamp(t);
    // Stops the test on a mismatch; rows that rightly have no date then leave through the
    // continue, before d is dereferenced.
    ASSERT_EQ(d.has_value(), c.hasDate);
    if (!d) continue;
    // floor goes down for times before 1970, where duration_cast would go towards zero: half a
    // second before 1970 belongs to second -1, not 0.
    auto whole = std::chrono::floor<std::chrono::seconds>(d->time_since_epoch()).count();
    EXPECT_EQ(whole, c.utcSeconds);
    QvLib::QvTimeStamp back = QvWrappers::QvTimeStampOf(*d);
    ASSERT_TRUE(back.IsSet());
    EXPECT_EQ(back.GetYear(), c.year);
    EXPECT_EQ(back.GetSecond(), c.second);
    EXPECT_EQ(back.GetMillisecond(), c.millisecond);
  }
  // A zone far from UTC moves the ends by its offset, never past them.
  for (const char* zone : {"Pacific/Kiritimati", "Etc/GMT+12"}) {
    setenv("TZ", zone, 1);
    tzset();
    // hasDate is not checked here, because the offset moves the ends. Kiritimati is 14 hours ahead
    // of UTC, so 23:47:17 on 2262-04-11 is 09:47:17 UTC there and does fit. What must hold in each
    // zone is that a date, once given, converts back to a set stamp.
    for (const EdgeCase& c : kEdges) {
      QvLib::QvTimeStamp t(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
      std::optional<QvDate> d = QvWrappers::DateWithQvTimeStamp(t);
      if (d) {
        EXPECT_TRUE(QvWrappers::QvTimeStampOf(*d).IsSet()) << zone << " " << c.year;
      }
    }
  }
  unsetenv("TZ");
  tzset();
}

TEST(Conversion, ListsAndPaths) {
  QvLib::FidList list;
  for (const char* n : {"one", "two", "three"}) list.AddToBack(QvLib::FidString(n));
  QvLib::FidString skip;
  list.Next(skip);  // the cursor is moved, the array still starts at the beginning
  EXPECT_EQ(QvWrappers::ArrayWithFidList(list), (std::vector<std::string>{"one", "two", "three"}));
  QvLib::FidList none;
  EXPECT_TRUE(QvWrappers::ArrayWithFidList(none).empty());
  EXPECT_EQ(QvWrappers::PathExtension("/a.b/c.ZIP"), "ZIP");
  // The dot belongs to the folder a.b, so it must not be taken for the start of an extension.
  EXPECT_EQ(QvWrappers::PathExtension("/a.b/c"), "");
  EXPECT_EQ(QvWrappers::DeletingLastPathComponent("/x/y.zip"), "/x");
  // The root keeps its slash, whereas a bare name has no folder and gives an empty string.
  EXPECT_EQ(QvWrappers::DeletingLastPathComponent("/y.zip"), "/");
  EXPECT_EQ(QvWrappers::DeletingLastPathComponent("y.zip"), "");
  // An absent string turns into an uninitialised FidString, so absence is not lost in the
  // conversion.
  EXPECT_FALSE(QvWrappers::FidStringOf(std::optional<std::string>()).IsInitialized());
}

// Keys come in two families, QVAERR_ for codes such as 8 and 34 and QVERR_RAR_ for 1006 and 1011.
// A code may also have no key, as 4 does.
TEST(ErrorDescription, KeysAndTheApplicationsTable) {
  EXPECT_EQ(QvErrorDescription::errorKeyForCode(8), "QVAERR_USER_ABORT");
  EXPECT_EQ(QvErrorDescription::errorKeyForCode(1006), "QVERR_RAR_CRC_ERROR");
  EXPECT_EQ(QvErrorDescription::errorKeyForCode(1011), "QVERR_RAR_ECREATE");
  EXPECT_EQ(QvErrorDescription::errorKeyForCode(34), "QVAERR_BAD_PASSWORD");
  EXPECT_EQ(QvErrorDescription::errorKeyForCode(4), std::nullopt);

  // A null lookup is allowed and means no descriptions, even for a code that has a key.
  QvErrorDescription::setLookup(nullptr);
  EXPECT_EQ(QvErrorDescription::descriptionForErrorCode(8), std::nullopt);

  std::vector<std::string> asked;
  // Plays the three outcomes of a lookup: a text, the key itself, and nothing. The last two must
  // both end as no description, so that a raw key is never shown as a message.
  QvErrorDescription::setLookup([&](const std::string& table, const std::string& key) -> std::optional<std::string> {
    asked.push_back(table + "/" + key);
    if (key == "QVAERR_USER_ABORT") return std::string("Stopped by you.");
    if (key == "QVAERR_BAD_OPTION") return key;  // the platform's answer for a missing entry
    return std::nullopt;
  });
  EXPECT_EQ(QvErrorDescription::descriptionForErrorCode(8), "Stopped by you.");
  EXPECT_EQ(QvErrorDescription::descriptionForErrorCode(26), std::nullopt);
  EXPECT_EQ(QvErrorDescription::descriptionForErrorCode(34), std::nullopt);
  EXPECT_EQ(QvErrorDescription::descriptionForErrorCode(4), std::nullopt);
  EXPECT_EQ(asked.front(), "EngineErrorMessages/QVAERR_USER_ABORT");
  // Codes 8, 26 and 34 each ask once; 4 has no key and adds nothing.
  EXPECT_EQ(asked.size(), 3u) << "a code without a key asks nothing";

  // The domain passed in is not kept: the error carries the engine's own domain, with the text
  // taken from the lookup.
  QvErrorRef withText = QvArchive::errorWithDomain("anything", 8);
  EXPECT_EQ(withText->domain(), "QvEngineArchiveDomain");
  EXPECT_EQ(withText->code(), 8);
  EXPECT_EQ(withText->localizedDescription(), "Stopped by you.");
  // An error without a text is still made and keeps its code.
  QvErrorRef bare = QvArchive::errorWithDomain(kQvEngineArchiveDomain, 212);
  EXPECT_EQ(bare->code(), 212);
  EXPECT_FALSE(bare->localizedDescription().has_value());
  // The lookup outlives the test unless removed, and the lambda refers to the local asked, so a
  // later call would reach a destroyed vector.
  QvErrorDescription::setLookup(nullptr);
}

}  // namespace

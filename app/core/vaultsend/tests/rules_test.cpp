// The wizard's rules without widgets: byte counts and the size line, the proposed and share names,
// the options' detail lines, combine names, expiry dates and the days limit, the option rows' layout,
// the window's growth and page frames, the back stack, the suggested password's alphabet and spread
// (a chi-square bound), and when the rating page is due.
#include <gtest/gtest.h>

#include <QMap>
#include <cmath>

#include "base/analytics/tests/TallyportRecorder.h"
#include "core/vaultsend/VaultsendLayout.h"
#include "core/vaultsend/VaultsendPages.h"
#include "core/vaultsend/VaultsendPassword.h"
#include "core/vaultsend/VaultsendRating.h"
#include "core/vaultsend/VaultsendText.h"
#include "platform/UserDefaults.h"

using namespace quova;

TEST(VaultsendText, ByteCountsAndTheSizeLine) {
  // The cases sit on the borders between units. KB starts above 1024, not at it, and is cut to a
  // whole number: 10000 / 1024 is 9.77 and shows as 9 KB. MB and GB keep one decimal.
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {{0, "0 B"}, {1024, "1024 B"}, {1025, "1 KB"}, {1536, "1 KB"}, {10000, "9 KB"},
               {1572864, "1.5 MB"}, {qint64(3) << 30, "3.0 GB"}};
  for (const auto& c : cases) EXPECT_EQ(VaultsendText::byteCount(c.bytes), c.text) << c.bytes;
  // The noun follows the count, plural for two and singular for one below. With no items the line
  // is empty rather than reporting 0 B.
  EXPECT_EQ(VaultsendText::sizeLine(1048576 + 524288, 2), "Total unzipped size: 1.5 MB(2 items)");
  EXPECT_EQ(VaultsendText::sizeLine(12, 1), "Total unzipped size: 12 B(1 item)");
  EXPECT_EQ(VaultsendText::sizeLine(0, 0), "");
  // The percentage is the part saved: 10000 of 40000 bytes leaves 25%, so 75% is gone.
  EXPECT_EQ(VaultsendText::sharedSizeLine(10000, 40000), "Shared size: 9 KB (75%reduction)");
  // Saving 997 of 1000 bytes is 99.7%, which is cut to 99 and not rounded up to 100.
  EXPECT_EQ(VaultsendText::sharedSizeLine(3, 1000), "Shared size: 3 B (99%reduction)");
  EXPECT_EQ(VaultsendText::sharedSizeLine(5000, 5000), "Shared size: 4 KB (0%reduction)");
  // An archive can come out larger than its files. 6000 from 5000 would be -20%, and the line
  // stops at 0.
  EXPECT_EQ(VaultsendText::sharedSizeLine(6000, 5000), "Shared size: 5 KB (0%reduction)");
}

TEST(VaultsendText, NamesForContinueAndTheShare) {
  EXPECT_EQ(VaultsendText::proposedName({"/d/report.zipx"}), "report.zipx");
  // The extension is written in lower case while the base name keeps its own case.
  EXPECT_EQ(VaultsendText::proposedName({"/d/REPORT.ZIPX"}), "REPORT.zipx");
  // With several files the first one names the archive; the .zipx further down the list does not
  // change the extension.
  EXPECT_EQ(VaultsendText::proposedName({"/d/a.txt", "/d/b.zipx"}), "a.zip");
  EXPECT_EQ(VaultsendText::proposedName({"/d/Photos"}), "Photos.zip");
  // Only the last suffix gives way to .zip, so "a.tar.gz" keeps its ".tar".
  EXPECT_EQ(VaultsendText::proposedName({"/d/a.tar.gz"}), "a.tar.zip");
  // The leading dot of a hidden file does not start a suffix. Read as one, it would leave an empty
  // base name and just ".zip".
  EXPECT_EQ(VaultsendText::proposedName({"/d/.profile"}), ".profile.zip");

  // A fixed time makes the stamp predictable: 14:25:01 on 31 January 2024 becomes "20240131
  // 142501" in the last name below.
  const QDateTime when(QDate(2024, 1, 31), QTime(14, 25, 1));
  EXPECT_EQ(VaultsendText::shareName("photos", false, when), "photos.zip");
  EXPECT_EQ(VaultsendText::shareName("photos.zip", false, when), "photos.zip");
  // Only a lower-case ".zip" counts as already present, so ".ZIP" and, on the next line, ".zipx"
  // both get a further ".zip".
  EXPECT_EQ(VaultsendText::shareName("photos.ZIP", false, when), "photos.ZIP.zip");
  EXPECT_EQ(VaultsendText::shareName("data.zipx", false, when), "data.zipx.zip");
  // With the flag set the stamp goes between the base name and the extension; the calls above pass
  // false and the time leaves no trace.
  EXPECT_EQ(VaultsendText::shareName("photos.zip", true, when), "photos_20240131 142501.zip");

  EXPECT_EQ(VaultsendText::unchangedArchiveName("backup.zip", "/d/backup.zip"), "backup.zip");
  // The share name is turned back into one that fits the archive's real type: the ".zip" added
  // behind ".zipx" goes again, and "mine.zip" below becomes "mine.zipx" because the source is a
  // ZIPX.
  EXPECT_EQ(VaultsendText::unchangedArchiveName("data.zipx.zip", "/d/data.zipx"), "data.zipx");
  EXPECT_EQ(VaultsendText::unchangedArchiveName("mine.zip", "/d/data.ZIPX"), "mine.zipx");
}

TEST(VaultsendText, DetailLinesCountEachGroupInOrder) {
  using VaultsendText::Detail;
  // ".jpg" and ".JPEG" fall into one JPG group, whatever their case, so these three paths give two
  // groups.
  const QStringList two = {"/a.jpg", "/b.JPEG", "/c.pdf"};
  EXPECT_EQ(VaultsendText::detailLine(Detail::Watermark, two), "Enable to watermark 2 JPG, 1 PDF files.");
  EXPECT_EQ(VaultsendText::detailLine(Detail::Combine, {"/c.pdf"}), "Enable to combine 1 PDF file into a new PDF.");
  // The groups come in a fixed order, not the order of the list, and .tif and .tiff are counted
  // apart. The plural follows the total: five groups of one file each still say "files".
  EXPECT_EQ(VaultsendText::detailLine(Detail::Convert, {"/a.png", "/b.bmp", "/c.tif", "/d.tiff", "/e.gif"}),
            "Enable to convert 1 BMP, 1 GIF, 1 PNG, 1 TIFF, 1 TIF files to PDF.");
  EXPECT_EQ(VaultsendText::detailLine(Detail::Photos, {"/a.jpg"}),
            "Enable to reduce 1 JPG file to the selected size. Photos will retain the original aspect ratio.");
}

TEST(VaultsendText, CombineNamesExpiryAndDays) {
  // The first file gives the name and the number in brackets is how many files are combined. A
  // single file, as below, gets no number.
  EXPECT_EQ(VaultsendText::combineName({"/d/report.pdf", "/d/a.jpg"}), "report(2).pdf");
  EXPECT_EQ(VaultsendText::combineName({"/d/photo.JPG"}), "photo.pdf");
  EXPECT_EQ(VaultsendText::combineName({}), "");
  EXPECT_EQ(VaultsendText::combineNameWithExtension("merged"), "merged.pdf");
  // Here the extension is recognised in any case and kept as typed, unlike the archive's in
  // shareName.
  EXPECT_EQ(VaultsendText::combineNameWithExtension("merged.PDF"), "merged.PDF");

  const QDateTime now(QDate(2026, 3, 1), QTime(9, 30, 12));
  // Whole days are added and the time of day is replaced by 23:59:00, so 9:30:12 on 1 March plus 7
  // days ends late on 8 March.
  EXPECT_EQ(VaultsendText::expiryDate(now, 7), QDateTime(QDate(2026, 3, 8), QTime(23, 59, 0)));
  EXPECT_EQ(VaultsendText::expiryDate(now, 1825), QDateTime(QDate(2026, 3, 1).addDays(1825), QTime(23, 59, 0)));
  // The value goes in and comes out as text. Only the upper end is limited to 1825; "0" passes
  // unchanged.
  EXPECT_EQ(VaultsendText::clampedDays("2000"), "1825");
  EXPECT_EQ(VaultsendText::clampedDays("1826"), "1825");
  EXPECT_EQ(VaultsendText::clampedDays("1825"), "1825");
  EXPECT_EQ(VaultsendText::clampedDays("0"), "0");
  EXPECT_EQ(VaultsendText::deleteAfterTitle(1825), "Delete file from the cloud in 1825 day(s)");
}

// The columns after the two counts are the expected rows, the section title, the top of the
// combine row and the page height. Combine appears from two files on, pictures and PDFs counted
// together. Its top is 0 when it is the only row and 168 otherwise, even while it is hidden.
TEST(VaultsendLayout, OptionRowsByTheListedFiles) {
  const struct {
    int images, pdfs;
    bool watermark, photo, convert, combine, title;
    int top, height;
  } cases[] = {
      {0, 2, false, false, false, true, true, 0, 310},  {0, 1, true, false, false, false, true, 168, 310},
      {0, 0, false, false, false, false, false, 168, 220}, {1, 0, true, true, true, false, true, 168, 440},
      {2, 1, true, true, true, true, true, 168, 490},   {1, 1, true, true, true, true, true, 168, 490},
  };
  for (const auto& c : cases) {
    // The checks below share their lines between all cases, so the trace tells which case failed.
    SCOPED_TRACE(testing::Message() << c.images << " images, " << c.pdfs << " PDF");
    const auto r = VaultsendLayout::optionRows(c.images, c.pdfs);
    EXPECT_EQ(r.watermark, c.watermark);
    EXPECT_EQ(r.photo, c.photo);
    EXPECT_EQ(r.convert, c.convert);
    EXPECT_EQ(r.combine, c.combine);
    EXPECT_EQ(r.sectionTitle, c.title);
    EXPECT_EQ(r.combineTop, c.top);
    EXPECT_EQ(r.pageHeight, c.height);
  }
}

TEST(VaultsendLayout, PagesKeepTheTopEdgeAndLongListsGrowTheWindow) {
  const QRect w(100, 200, 520, 360);
  // The window changes by the difference between the old and the new page: 490 - 360 adds 130 to
  // its height, and the origin stays at (100, 200). A smaller page shrinks it the same way.
  EXPECT_EQ(VaultsendLayout::frameForPage(w, {520, 360}, {520, 490}), QRect(100, 200, 520, 490));
  EXPECT_EQ(VaultsendLayout::frameForPage(w, {520, 360}, {500, 300}), QRect(100, 200, 500, 300));
  // The last argument scales the difference, not the whole size: 360 + 2 * (400 - 360) is 440.
  EXPECT_EQ(VaultsendLayout::frameForPage(w, {520, 360}, {520, 400}, 2.0), QRect(100, 200, 520, 440));

  // Six entries fit without growth; the seventh adds 40.
  EXPECT_EQ(VaultsendLayout::heightForListCount(360, 6), 360);
  EXPECT_EQ(VaultsendLayout::heightForListCount(360, 7), 400);
  // Each addition grows from the current height, never past 460.
  EXPECT_EQ(VaultsendLayout::heightForListCount(400, 8), 460);
  EXPECT_EQ(VaultsendLayout::heightForListCount(460, 9), 460);
}

TEST(VaultsendPages, TheBackStack) {
  using P = VaultsendPage;
  VaultsendPages pages;
  EXPECT_EQ(pages.stack(), QList<P>{P::StepOne});
  pages.push(P::StepTwo);
  pages.push(P::CloudList);
  pages.push(P::CloudDetail);
  // The extra brackets are needed: the preprocessor does not treat braces as grouping and would
  // split the list at its commas into several macro arguments.
  EXPECT_EQ(pages.stack(), (QList<P>{P::StepOne, P::StepTwo, P::CloudList, P::CloudDetail}));
  // pop returns the page that is now on top, not the one it removed.
  EXPECT_EQ(pages.pop(), P::CloudList);
  EXPECT_EQ(pages.pop(), P::StepTwo);
  pages.push(P::StepThree);
  pages.push(P::Watermark);
  EXPECT_EQ(pages.pop(), P::StepThree);
  // The run's pages replace the top without pushing.
  pages.show(P::Rate);
  EXPECT_EQ(pages.current(), P::Rate);
  // show changes only the current page. The stack still ends in StepThree, so the pages of the run
  // leave no entries to go back to.
  EXPECT_EQ(pages.stack().last(), P::StepThree);
  pages.show(P::Survey);
  pages.reset();
  EXPECT_EQ(pages.stack(), QList<P>{P::StepOne});
  // The first page cannot be popped: the call returns it and the stack never runs empty.
  EXPECT_EQ(pages.pop(), P::StepOne);
}

TEST(VaultsendPassword, DrawsOnlyFromTheAlphabetAndEvenly) {
  const QString alphabet = VaultsendPassword::alphabet();
  // The count of 73 enters the expected value and the bound below; with another alphabet size both
  // must be worked out again.
  ASSERT_EQ(alphabet.size(), 73);
  EXPECT_EQ(VaultsendPassword::randomString(0), "");
  EXPECT_EQ(VaultsendPassword::randomString(-3), "");
  QMap<QChar, int> counts;
  const int draws = 10000;
  for (int i = 0; i < draws; ++i) {
    const QString p = VaultsendPassword::randomString(8);
    ASSERT_EQ(p.size(), 8);
    for (QChar c : p) {
      ASSERT_TRUE(alphabet.contains(c)) << QString(c).toStdString();
      ++counts[c];
    }
  }
  // Chi-square over 73 cells (72 degrees of freedom): the 0.999 quantile is about 116.1.
  const double expected = draws * 8.0 / 73;
  double chi = 0;
  // The sum walks the alphabet and not the map, so a character that was never drawn counts as 0
  // and adds its full share. 80000 characters over 73 cells make about 1096 each.
  for (QChar c : alphabet) chi += std::pow(counts.value(c) - expected, 2) / expected;
  // Even fair, independent draws would exceed this bound in about one run of a thousand.
  EXPECT_LT(chi, 116.1);
}

// The rating rules keep their use count and last use time in the standard defaults, so each test
// starts with a new defaults object and nothing carries over.
class VaultsendRatingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    qvtest::TallyportRecorder::install();
    QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
  }
  void TearDown() override {
    qvtest::TallyportRecorder::remove();
    UserDefaults::setStandard(nullptr);
  }
  // Which of `runs` runs rate, each ended by the finish when `finished`.
  QList<bool> runs(int n, double start, bool finishRatingRun = true) {
    QList<bool> out;
    double now = start;
    // Runs are a minute apart, which keeps the one-week rule out of these sequences.
    for (int i = 0; i < n; ++i, now += 60) {
      const bool rated = VaultsendRating::takeRatingIfDue(now);
      out << rated;
      // A run that does not rate is always recorded as a use. A rating run is recorded only when
      // it reaches its finish, and that shifts the next rating by one run.
      if (!rated || finishRatingRun) VaultsendRating::recordUse(now);
    }
    return out;
  }
};

TEST_F(VaultsendRatingTest, FirstRunThenTheThirdAfterAFinishedRatingRun) {
  // The first run rates because nothing is stored yet. Rating sets the count to 0 and the finish
  // makes it 1; the next two runs raise it to 3, and the fourth run is due again.
  EXPECT_EQ(runs(8, 1.0e9), (QList<bool>{true, false, false, true, false, false, true, false}));
}

TEST_F(VaultsendRatingTest, TheFourthAfterARatingRunClosedUnfinished) {
  // Three earlier uses: the next run rates, and its window is closed before the finish.
  UserDefaults::standard().setInteger(VaultsendRating::kUseCountKey, 3);
  // The last use lies one minute before the first run, so it is the count of 3 that makes it rate.
  // Unfinished, that run leaves the count at 0, and three more uses are needed before the fifth
  // run rates.
  UserDefaults::standard().setObject(VaultsendRating::kLastUseTimeKey, 1.0e9);
  EXPECT_EQ(runs(5, 1.0e9 + 60, false), (QList<bool>{true, false, false, false, true}));
}

TEST_F(VaultsendRatingTest, AWeekSinceTheLastUseRatesAgain) {
  EXPECT_TRUE(VaultsendRating::takeRatingIfDue(1.0e9));
  VaultsendRating::recordUse(1.0e9);
  // 604800 seconds are seven days. Exactly a week is not yet enough; one second more is.
  EXPECT_FALSE(VaultsendRating::takeRatingIfDue(1.0e9 + 604800));
  EXPECT_TRUE(VaultsendRating::takeRatingIfDue(1.0e9 + 604801));
  // Taking the rating clears the count at once, before the run is finished.
  EXPECT_EQ(UserDefaults::standard().integerForKey(VaultsendRating::kUseCountKey), 0);
}

TEST_F(VaultsendRatingTest, SurveyAnswersAndFeedbackFields) {
  EXPECT_EQ(VaultsendRating::surveyAnswer(0), "email");
  EXPECT_EQ(VaultsendRating::surveyAnswer(2), "conversions");
  EXPECT_EQ(VaultsendRating::surveyAnswer(3), "comment");
  EXPECT_EQ(VaultsendRating::surveyAnswer(4), "encryption");
  const QVariantMap with = VaultsendRating::feedbackFields("comment", true, "more clouds");
  EXPECT_EQ(with.value("feedback.comment").toString(), "more clouds");
  EXPECT_EQ(with.value("feedback.policyclick").toString(), "yes");
  EXPECT_EQ(with.value("feedback.app-name").toString(), "Vaultsend");
  EXPECT_EQ(with.value("product.app-name").toString(), "Vaultsend");
  // The comment field is sent only when the answer is "comment" and there is text. An empty text
  // leaves it out, and so does another answer with text below.
  EXPECT_FALSE(VaultsendRating::feedbackFields("comment", false, "").contains("feedback.comment"));
  EXPECT_FALSE(VaultsendRating::feedbackFields("skip", false, "text").contains("feedback.comment"));
  VaultsendRating::trackRating(0);
  VaultsendRating::trackRating(4);
  const auto events = qvtest::TallyportRecorder::shared().events();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0].name, "application.rating");
  // A rating of 0 is reported as the word "skip", while a real rating goes out as its number.
  EXPECT_TRUE(events[0].data.contains("review-stars=skip")) << events[0].data.toStdString();
  EXPECT_TRUE(events[1].data.contains("review-stars=4")) << events[1].data.toStdString();
}

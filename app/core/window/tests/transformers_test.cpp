// The window's value transformers: readable byte counts in each style (the exact count from the 64-bit
// integer), the archive icon's kind and resource, the zip bar's file name, the description of where an
// archive lies and where it came from (an origin URL set with setfattr) and its lines elided to a width,
// and the whole-number check.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>

#include "WindowFixture.h"
#include "core/window/ByteCountText.h"
#include "core/window/WindowValueTransformers.h"
#include "platform/ValueTransformers.h"
#include "testsupport/QtPrinters.h"

using namespace quova;

namespace {

class TransformersTest : public qvwin::WindowTest {};

TEST_F(TransformersTest, ByteCounts) {
  registerWindowValueTransformers();
  auto t = [](const char* name, const QVariant& v) { return ValueTransformers::valueTransformerForName(name)(v); };
  struct Case {
    qint64 bytes;
    const char* plain;
  } cases[] = {{0, "0 bytes"},       {1023, "1023 bytes"}, {1024, "1 KB"},        {1536, "1.5 KB"},
               {1048576, "1 MB"},    {123456789, "118 MB"}, {102297, "99.9 KB"},  {2199023255552LL, "2048 GB"},
               {5368709120LL, "5 GB"}};
  for (const auto& c : cases) EXPECT_EQ(t("QXBytesToReadableString", c.bytes).toString(), c.plain) << c.bytes;
  EXPECT_EQ(t("QXBytesToReadableString", -1).toString(), "?");
  EXPECT_FALSE(t("QXBytesToReadableString", QString("12")).isValid());
  EXPECT_FALSE(t("QXBytesToReadableString", QVariant()).isValid());
  EXPECT_EQ(t("QXBytesToReadableNumber", 1536).toString(), "1.5");
  EXPECT_EQ(t("QXBytesToReadableUnit", 1536).toString(), "KB");
  EXPECT_EQ(t("QXBytesToReadableDetailedString", 1572864).toString(), "1.5 MB (1,572,864 bytes)");
  // Past 2^24 a float cannot hold every count: the exact figure comes from the integer.
  EXPECT_EQ(t("QXBytesToReadableDetailedString", qint64(5368709121LL)).toString(), "5 GB (5,368,709,121 bytes)");
  EXPECT_EQ(t("QXBytesToReadableDetailedString", qint64(16777217)).toString(), "16 MB (16,777,217 bytes)");
  EXPECT_EQ(groupedDecimal(999), "999");
  EXPECT_EQ(groupedDecimal(1000), "1,000");
}

TEST_F(TransformersTest, IconKindsAndFileNames) {
  qvwin::WriteFile(path("backup.tar.gz"), QByteArray("\x1f\x8b\x08\x00", 4));
  qvwin::WriteFile(path("backup.gz"), QByteArray("\x1f\x8b\x08\x00", 4));
  qvwin::Sh(dir.path(), "echo x > x.txt && zip -q photos.ZIP x.txt");
  EXPECT_EQ(archiveIconResourceForPath(path("backup.tar.gz")), "file-512-tar-gz.png");
  EXPECT_EQ(archiveIconResourceForPath(path("backup.gz")), "file-512-gz.png");
  EXPECT_EQ(archiveIconResourceForPath(path("photos.ZIP")), "file-512-zip.png");
  EXPECT_FALSE(ValueTransformers::valueTransformerForName("QXArchiveIcon") &&
               ValueTransformers::valueTransformerForName("QXArchiveIcon")(42).isValid());

  struct Case {
    const char* value;
    const char* name;
    const char* extension;
  } names[] = {{"/a/b/report.zip", "report", ".zip"}, {"README", "README", ""}, {"/x/archive.tar.gz", "archive.tar", ".gz"}};
  for (const auto& c : names) {
    auto f = attributedFilename(QString(c.value));
    ASSERT_TRUE(f) << c.value;
    EXPECT_EQ(f->name, c.name);
    EXPECT_EQ(f->extension, c.extension);
  }
  EXPECT_FALSE(attributedFilename(QVariant(3)));
}

TEST_F(TransformersTest, DescriptionsSayWhereAnArchiveLiesAndCameFrom) {
  qvwin::Sh(dir.path(), "echo x > x.txt && zip -q plain.zip x.txt && cp plain.zip fetched.zip");
  const ArchiveDescription plain = archiveDescriptionForPath(path("plain.zip"));
  EXPECT_EQ(plain.place.text, "In " + QFileInfo(dir.path()).fileName());
  EXPECT_GT(plain.place.linkLength, 0);
  EXPECT_FALSE(plain.origin);
  // A file in "/" is in its volume, which always has a name.
  const ArchiveDescription atRoot = archiveDescriptionForPath("/archive.zip");
  EXPECT_TRUE(atRoot.place.text.startsWith("In "));
  EXPECT_GT(atRoot.place.text.size(), 3);
  EXPECT_TRUE(volumeNameForPath("/archive.zip").has_value());
  // A cloud archive names its service, unlinked.
  const ArchiveDescription cloud = archiveDescriptionForPath(path("plain.zip"), "Dropbox");
  EXPECT_EQ(cloud.place.text, "In Dropbox");
  EXPECT_EQ(cloud.place.linkLength, 0);
  int status = 0;
  qvwin::Sh(dir.path(), "setfattr -n user.xdg.origin.url -v https://files.example.org/fetched.zip fetched.zip", &status);
  if (status != 0) GTEST_SKIP() << "this file system keeps no user attributes";
  const ArchiveDescription fetched = archiveDescriptionForPath(path("fetched.zip"));
  ASSERT_TRUE(fetched.origin);
  EXPECT_TRUE(fetched.origin->text.contains("files.example.org"));
  // Two lines of 17 points are padded to 45 points with one leading break; one line with two.
  EXPECT_TRUE(fetched.toHtml(17).startsWith("<br>"));
  EXPECT_FALSE(fetched.toHtml(17).startsWith("<br><br>"));
  EXPECT_TRUE(plain.toHtml(17).startsWith("<br><br>"));
}

// Elided to a width, a line keeps what stands around its link and loses the middle of the linked name;
// an unlinked line loses the middle of its whole text; a line that fits, or a width too small for
// anything, still keeps its link (an ellipsis at the least).
TEST_F(TransformersTest, DescriptionsElideTheMiddleOfTheirLink) {
  const QFontMetrics fm(QApplication::font());
  const QString folder = "A folder with a long name, made for the archive, and one more clause";
  QDir().mkpath(path(folder));
  const ArchiveDescription d = archiveDescriptionForPath(path(folder + "/a.zip"));
  const QChar ellipsis(0x2026);
  const int half = fm.horizontalAdvance(d.place.text) / 2;
  const struct {
    int width;
    bool cut;
  } widths[] = {{100000, false}, {half, true}, {fm.horizontalAdvance("In ") + 1, true}, {0, true}};
  for (const auto& w : widths) {
    SCOPED_TRACE(w.width);
    const AttributedText e = d.elided(fm, w.width).place;
    EXPECT_TRUE(e.text.startsWith("In "));
    EXPECT_EQ(e.text.contains(ellipsis), w.cut);
    if (w.width >= half) {
      EXPECT_LE(fm.horizontalAdvance(e.text), w.width);
    }
    EXPECT_EQ(e.linkStart, 3);
    EXPECT_EQ(e.linkLength, e.text.size() - 3);
    EXPECT_EQ(e.link, d.place.link);
  }
  const AttributedText halfLink = d.elided(fm, half).place;
  EXPECT_TRUE(halfLink.text.mid(3).startsWith(folder.left(3)));
  EXPECT_TRUE(halfLink.text.endsWith(folder.right(3)));
  const ArchiveDescription cloud =
      archiveDescriptionForPath(path("a.zip"), "A cloud service with a very long display name");
  const AttributedText unlinked = cloud.elided(fm, fm.horizontalAdvance(cloud.place.text) / 2).place;
  EXPECT_TRUE(unlinked.text.startsWith("In "));
  EXPECT_TRUE(unlinked.text.contains(ellipsis));
  EXPECT_EQ(unlinked.linkLength, 0);
}

TEST_F(TransformersTest, IntegerOnlyInput) {
  struct Case {
    const char* text;
    bool zeroValid, valid;
  } cases[] = {{"", false, true},   {"0", false, false}, {"00", false, false}, {"10", false, true}, {"0", true, true},
               {"12a", true, false}, {"-", true, false}, {"-5", false, true},   {"+7", false, true}, {" 1", true, false}};
  for (const auto& c : cases) EXPECT_EQ(isPartialIntegerStringValid(c.text, c.zeroValid), c.valid) << c.text;
}

}  // namespace

// The picker item's byte counts and sizes, as tables: the unit steps of 1024 (a count of exactly 1024
// stays in the smaller unit), whole "B" and "KB", one decimal from "MB", the largest unit kept past its
// range; a folder's size text and a local file's size and time.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "cloud/QXPickerItem.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

TEST(PickerItem, TransformedByteCount) {
  struct Case {
    std::optional<int64_t> bytes;
    QString text;
  };
  const int64_t k = 1024;
  for (const Case& c : std::vector<Case>{{std::nullopt, QString()},
                                         {0, "0 B"},
                                         {1023, "1023 B"},
                                         {1024, "1024 B"},
                                         {1025, "1 KB"},
                                         {2047, "1 KB"},
                                         {k * k, "1024 KB"},
                                         {k * k + 1, "1.0 MB"},
                                         {1536 * k, "1.5 MB"},
                                         {3 * k * k * k, "3.0 GB"},
                                         {int64_t(5.3 * double(k * k * k * k)), "5.3 TB"},
                                         {INT64_MAX, "8.0 EB"}}) {
    const QString got = QXPickerItem::transformedByteCount(c.bytes);
    EXPECT_EQ(got, c.text) << (c.bytes ? *c.bytes : -1);
    EXPECT_EQ(got.isNull(), !c.bytes.has_value());
  }
}

TEST(PickerItem, LocalSizesAndTimes) {
  const QString folder = qvtest::TestRoot() + "/items";
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile f(folder + "/five.bin");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(1500, 'x'));
  f.close();
  const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  f.close();

  const QXPickerItem file = QXPickerItem::initWithLocalPath(folder + "/five.bin", false);
  EXPECT_EQ(file.size(), 1500);
  EXPECT_EQ(file.formattedFileSize(), "1 KB");
  EXPECT_DOUBLE_EQ(file.modificationTime(), 1700000000.0);
  const QXPickerItem dir = QXPickerItem::initWithLocalPath(folder, true);
  EXPECT_EQ(dir.formattedFileSize(), "--");
  EXPECT_EQ(QXPickerItem().formattedFileSize(), "--");
}

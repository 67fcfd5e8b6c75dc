// The cloud value transformers, by their registered names, as tables.
#include <gtest/gtest.h>

#include "core/cloud/CloudValueTransformers.h"
#include "platform/ValueTransformers.h"

using namespace quova;

// Looks up the cloud value transformers by name and compares their output with tables of inputs.
// Each test registers them itself, so either one can run alone. The first table covers byte counts
// turned into short sizes, the second the wording and file count of a transfer.
TEST(CloudTransformers, SpaceToShort) {
  registerCloudValueTransformers();
  auto t = ValueTransformers::valueTransformerForName("QXSpaceToShortTransformer");
  ASSERT_TRUE(t);
  struct Case {
    QVariant in;
    QVariant out;
  };
  // Exactly 1024 bytes still prints as bytes and 1025 becomes a whole "1 KB"; MB shows one decimal
  // here, GB and TB two. The casts to qint64 come before the multiplication because 3 * 1024 *
  // 1024 * 1024 overflows an int.
  for (const Case& c : std::vector<Case>{{QVariant(), QVariant()},
                                         {qint64(0), "0 B"},
                                         {qint64(1024), "1024 B"},
                                         {qint64(1025), "1 KB"},
                                         {qint64(1536 * 1024), "1.5 MB"},
                                         {qint64(3) * 1024 * 1024 * 1024, "3.00 GB"},
                                         {qint64(5) * 1024 * 1024 * 1024 * 1024, "5.00 TB"},
                                         {qint64(-7), "0 B"},
                                         {2047.9, "1 KB"}}) {
    EXPECT_EQ(t(c.in), c.out) << c.in.toString().toStdString();
  }
}

TEST(CloudTransformers, DirectionAndCount) {
  registerCloudValueTransformers();
  auto direction = ValueTransformers::valueTransformerForName("QXDownloadOrUploadDirectionStringTransformer");
  auto count = ValueTransformers::valueTransformerForName("QXDownloadOrUploadFilesNumberTransformer");
  ASSERT_TRUE(direction && count);
  struct Case {
    QVariant in;
    QVariant direction, count;
  };
  // Numbers select the file wording, text selects "from" or "to". Zero has no leading space and no
  // count, while an unset value reads as "to".
  for (const Case& c : std::vector<Case>{{1, " file", 1},
                                         {2, " files", 2},
                                         {0, "files", QVariant()},
                                         {-1, " file", -1},
                                         {"Downloading", "from", QVariant()},
                                         {"Uploading", "to", QVariant()},
                                         {QVariant(), "to", QVariant()}}) {
    EXPECT_EQ(direction(c.in), c.direction) << c.in.toString().toStdString();
    EXPECT_EQ(count(c.in), c.count) << c.in.toString().toStdString();
  }
}

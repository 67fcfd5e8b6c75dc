// The picker item's byte counts and sizes, as tables: the unit steps of 1024 (a count of exactly 1024
// stays in the smaller unit), whole "B" and "KB", one decimal from "MB", the largest unit kept past its
// range; a folder's size text and a local file's size and time. Over a local-folder account: children
// in the byte order of their names, the lookup of a child by its exact name, the image key, parents
// and copies.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "cloud/QXPickerItem.h"
#include "cloud/tests/CloudTestSupport.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"

using namespace quova;

// Checks QXPickerItem without a picker window: first the pure formatting and disk reads, then
// listing, lookup, image keys and parents over local-folder accounts built in the test's folder.
// Answers come through the main thread, so Listed() and LookUp() start a call and run the event
// loop until the callback has set a flag, which lets the tests read results as if the calls were
// synchronous. Each account test uses a subfolder of its own, so the files of one do not show up
// in the listings of another.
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
    // QString compares a null and an empty text as equal, so the null result for a missing count
    // needs this check of its own.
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
  // The file has to be open for setFileTime(). ReadWrite keeps the 1500 bytes, while WriteOnly
  // would cut the file to nothing. The time is set after the writing is closed, so that no later
  // write moves it.
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  f.close();

  const QXPickerItem file = QXPickerItem::initWithLocalPath(folder + "/five.bin", false);
  EXPECT_EQ(file.size(), 1500);
  // 1500 / 1024 is 1.46, and whole units drop the fraction.
  EXPECT_EQ(file.formattedFileSize(), "1 KB");
  EXPECT_DOUBLE_EQ(file.modificationTime(), 1700000000.0);
  const QXPickerItem dir = QXPickerItem::initWithLocalPath(folder, true);
  EXPECT_EQ(dir.formattedFileSize(), "--");
  // A default-made item has neither a path nor an entry, so it is no leaf and shows the folder
  // text.
  EXPECT_EQ(QXPickerItem().formattedFileSize(), "--");
}

namespace {

QStringList Listed(const QXPickerItem& folder) {
  QStringList names;
  bool listed = false;
  folder.reloadChildren([&](QList<QXPickerItem> children, QString) {
    for (const QXPickerItem& c : children) names << c.name();
    listed = true;
  });
  EXPECT_TRUE(qvcloud::WaitFor([&] { return listed; }));
  return names;
}

// The code starts at -1, so a 0 in a result can only have come from the callback.
struct Lookup {
  bool answered = false;
  std::optional<QXPickerItem> child;
  long code = -1;
  QString error;
};

// Use it only on cloud folders and roots: for a file or a local item the callback does not run and
// the wait lasts until its timeout.
Lookup LookUp(const QXPickerItem& folder, const QString& name) {
  Lookup got;
  folder.loadChildWithName(name, [&](std::optional<QXPickerItem> child, long code, QString error) {
    got = {true, std::move(child), code, std::move(error)};
  });
  EXPECT_TRUE(qvcloud::WaitFor([&] { return got.answered; })) << name.toStdString();
  return got;
}

}  // namespace

// The names differ by case alone in places ("a" and "A", "M" and "m"), so the test needs a file
// system that keeps such names apart.
TEST(PickerItem, ChildrenComeInTheByteOrderOfTheirNames) {
  const QString account = qvtest::TestRoot() + "/order";
  const QStringList names{"b.txt", "B.txt", "a", "A", "_x", "Z", "\u00e9t\u00e9.txt", "10", "9", "Ab", "aB"};
  for (const QString& n : names) qvcloud::Touch(account + "/" + n);
  QDir().mkpath(account + "/M");  // folders sort among the files
  QDir().mkpath(account + "/m");
  auto service = qvcloud::LocalAccount(account);
  // The order follows the byte values: digits from 0x30, capitals from 0x41, "_" at 0x5F, small
  // letters from 0x61, and the accented name last because its first UTF-8 byte is 0xC3. A name
  // that begins another comes first, as "A" before "Ab".
  const QStringList expected{"10", "9", "A", "Ab", "B.txt", "M", "Z", "_x", "a", "aB", "b.txt", "m", "\u00e9t\u00e9.txt"};
  const QXPickerItem root = QXPickerItem::initWithCloudService(service);
  EXPECT_EQ(Listed(root), expected);
  // Inside a folder too, and again on a second listing.
  for (const QString& n : names) qvcloud::Touch(account + "/m/" + n);
  const QXPickerItem m = qvcloud::ChildNamed(root, "m");
  // The folder m holds the same files but neither of the two folders, so those names leave the
  // expected list.
  QStringList inner = expected;
  inner.removeAll("M");
  inner.removeAll("m");
  EXPECT_EQ(Listed(m), inner);
  EXPECT_EQ(Listed(m), inner);
}

TEST(PickerItem, LoadChildWithNameFindsTheExactName) {
  const QString account = qvtest::TestRoot() + "/lookup";
  qvcloud::Touch(account + "/B.txt");
  qvcloud::Touch(account + "/b.txt.bak");
  qvcloud::Touch(account + "/docs/deep/r.zip");
  auto service = qvcloud::LocalAccount(account);
  // Name searches answer every entry containing the name: only the exact one is taken.
  service->setSearchMatchesSubstrings(true);
  const QXPickerItem root = QXPickerItem::initWithCloudService(service);
  const QXPickerItem docs = qvcloud::ChildNamed(root, "docs");
  struct Case {
    const QXPickerItem* folder;
    QString name;
    QString found;  // "" none
  };
  // "b.txt" and "b" are both contained in "b.txt.bak", and "b.txt" differs from "B.txt" only by
  // case, so a substring or caseless match would fail here. The last row asks docs for a file that
  // lies in the root: a lookup must not reach outside its folder.
  for (const Case& c : std::vector<Case>{{&root, "B.txt", "B.txt"},
                                         {&root, "b.txt", ""},
                                         {&root, "b", ""},
                                         {&root, "docs", "docs"},
                                         {&root, "missing", ""},
                                         {&docs, "deep", "deep"},
                                         {&docs, "B.txt", ""}}) {
    const Lookup got = LookUp(*c.folder, c.name);
    // A missing name is an answer, not a failure, so the code is 0 in every row.
    EXPECT_EQ(got.code, 0) << c.name.toStdString() << " " << got.error.toStdString();
    EXPECT_EQ(got.child.has_value(), !c.found.isEmpty()) << c.name.toStdString();
    if (!got.child) continue;
    EXPECT_EQ(got.child->name(), c.found);
    // Equal names could still belong to different entries; the identifier shows that the lookup
    // found the one in this folder.
    EXPECT_EQ(got.child->entryId(), qvcloud::ChildNamed(*c.folder, c.found).entryId());
    EXPECT_EQ(got.child->isLeaf(), c.found != "docs" && c.found != "deep");
  }
  // A found folder lists like any other.
  const Lookup deep = LookUp(docs, "deep");
  ASSERT_TRUE(deep.child);
  EXPECT_EQ(Listed(*deep.child), QStringList{"r.zip"});
  // Signed out: none, with the failure's code and text.
  service->setSignedIn(false);
  // The two take different paths: the root fails while its top folder is loaded or searched, docs
  // goes straight to the search. Both have to give the same code and some text.
  for (const QXPickerItem* folder : {&root, &docs}) {
    const Lookup out = LookUp(*folder, "B.txt");
    EXPECT_FALSE(out.child);
    EXPECT_EQ(out.code, QXPickerItem::kLookupFailed);
    EXPECT_FALSE(out.error.isEmpty());
  }
}

TEST(PickerItem, ImageUIDOfItemsMadeOverEntries) {
  const QString account = qvtest::TestRoot() + "/images";
  qvcloud::Touch(account + "/one.png");
  qvcloud::Touch(account + "/two.png");
  auto service = qvcloud::LocalAccount(account);
  const QXPickerItem root = QXPickerItem::initWithCloudService(service);
  const QXPickerItem one = qvcloud::ChildNamed(root, "one.png");
  const QXPickerItem two = qvcloud::ChildNamed(root, "two.png");
  // A minus sign and digits, the form the constructor gives to items with an entry.
  const QRegularExpression form("^-\\d+$");
  EXPECT_TRUE(form.match(one.imageUID()).hasMatch()) << one.imageUID().toStdString();
  EXPECT_TRUE(form.match(two.imageUID()).hasMatch()) << two.imageUID().toStdString();
  // The keys are random draws from about two thousand million values, so a chance match is
  // possible but very unlikely.
  EXPECT_NE(one.imageUID(), two.imageUID());
  const QXPickerItem copy = one;
  EXPECT_EQ(copy.imageUID(), one.imageUID());
  // Each listing makes new items, with keys of their own.
  EXPECT_NE(qvcloud::ChildNamed(root, "one.png").imageUID(), one.imageUID());
  EXPECT_TRUE(root.imageUID().isEmpty());
  EXPECT_TRUE(QXPickerItem::initWithLocalPath(account + "/one.png", false).imageUID().isEmpty());
}

TEST(PickerItem, ParentsAndCopies) {
  const QString account = qvtest::TestRoot() + "/parents";
  qvcloud::Touch(account + "/docs/deep/r.zip");
  auto service = qvcloud::LocalAccount(account);
  const QXPickerItem root = QXPickerItem::initWithCloudService(service);
  const QXPickerItem docs = qvcloud::ChildNamed(root, "docs");
  const QXPickerItem deep = qvcloud::ChildNamed(docs, "deep");
  const QXPickerItem zip = qvcloud::ChildNamed(deep, "r.zip");
  struct Case {
    const QXPickerItem* item;
    const QXPickerItem* parent;  // null: none
  };
  // The parents are compared by identifier and name, since parent() makes a new item that shares
  // neither address nor image key with the one listed earlier.
  for (const Case& c : std::vector<Case>{{&zip, &deep}, {&deep, &docs}, {&root, nullptr}}) {
    const std::optional<QXPickerItem> p = c.item->parent();
    ASSERT_EQ(p.has_value(), c.parent != nullptr) << c.item->name().toStdString();
    if (!p) continue;
    EXPECT_EQ(p->entryId(), c.parent->entryId());
    EXPECT_EQ(p->name(), c.parent->name());
    EXPECT_FALSE(p->isLeaf());
    EXPECT_EQ(p->cloudService(), service);
    // A new item each time it is read.
    EXPECT_NE(c.item->parent()->imageUID(), p->imageUID());
  }
  // The top folder holds a top-level folder.
  const std::optional<QXPickerItem> top = docs.parent();
  ASSERT_TRUE(top);
  EXPECT_EQ(Listed(*top), QStringList{"docs"});
  // Local items: the folder on disk.
  const std::optional<QXPickerItem> local = QXPickerItem::initWithLocalPath(account + "/docs/deep/r.zip", false).parent();
  ASSERT_TRUE(local);
  EXPECT_EQ(local->localPath(), account + "/docs/deep");
  EXPECT_FALSE(local->isLeaf());
  // The top of the disk is its own folder, which must give none, or a walk upwards would not end.
  EXPECT_FALSE(QXPickerItem::initWithLocalPath("/", true).parent());
  // A copy is a new root of the same account.
  for (const QXPickerItem* item : {&zip, &docs, &root}) {
    const QXPickerItem copy = item->copyAsRoot();
    EXPECT_TRUE(copy.isRoot());
    EXPECT_EQ(copy.cloudService(), service);
    EXPECT_EQ(Listed(copy), QStringList{"docs"});
  }
}

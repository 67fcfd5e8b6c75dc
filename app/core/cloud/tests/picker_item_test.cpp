// The picker item's byte counts and sizes, as tables: the unit steps of 1024 (a count of exactly 1024
// stays in the smaller unit), whole "B" and "KB", one decimal from "MB", the largest unit kept past its
// range; a folder's size text and a local file's size and time. Over a local-folder account: children
// in the byte order of their names, the lookup of a child by its exact name, the image key, parents
// and copies; handles of one item with one node (also asked from several threads), named copies, the
// children cache with its signal (a read during the load, overlapping reloads, a signed-out account, a
// local folder) and the flat list's signal; lookups and new folders through the item's own node.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <thread>

#include "core/cloud/QXPickerItem.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "treeloom/NCloudFile.h"
#include "treeloom/NCloudFolder.h"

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
    const QString got = PickerItemRef::transformedByteCount(c.bytes);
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

  const PickerItemRef file = PickerItemRef::initWithLocalPath(folder + "/five.bin", false);
  EXPECT_EQ(file.size(), 1500);
  EXPECT_EQ(file.formattedFileSize(), "1 KB");
  EXPECT_DOUBLE_EQ(file.modificationTime(), 1700000000.0);
  const PickerItemRef dir = PickerItemRef::initWithLocalPath(folder, true);
  EXPECT_EQ(dir.formattedFileSize(), "--");
  EXPECT_EQ(PickerItemRef().formattedFileSize(), "--");
}

namespace {

QStringList Listed(const PickerItemRef& folder) {
  QStringList names;
  bool listed = false;
  folder.reloadChildren([&](QList<PickerItemRef> children, QString) {
    for (const PickerItemRef& c : children) names << c.name();
    listed = true;
  });
  EXPECT_TRUE(qvcloud::WaitFor([&] { return listed; }));
  return names;
}

struct Lookup {
  bool answered = false;
  std::optional<PickerItemRef> child;
  long code = -1;
  QString error;
};

Lookup LookUp(const PickerItemRef& folder, const QString& name) {
  Lookup got;
  folder.loadChildWithName(name, [&](std::optional<PickerItemRef> child, long code, QString error) {
    got = {true, std::move(child), code, std::move(error)};
  });
  EXPECT_TRUE(qvcloud::WaitFor([&] { return got.answered; })) << name.toStdString();
  return got;
}

}  // namespace

TEST(PickerItem, ChildrenComeInTheByteOrderOfTheirNames) {
  const QString account = qvtest::TestRoot() + "/order";
  const QStringList names{"b.txt", "B.txt", "a", "A", "_x", "Z", "\u00e9t\u00e9.txt", "10", "9", "Ab", "aB"};
  for (const QString& n : names) qvcloud::Touch(account + "/" + n);
  QDir().mkpath(account + "/M");  // folders sort among the files
  QDir().mkpath(account + "/m");
  auto service = qvcloud::LocalAccount(account);
  const QStringList expected{"10", "9", "A", "Ab", "B.txt", "M", "Z", "_x", "a", "aB", "b.txt", "m", "\u00e9t\u00e9.txt"};
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  EXPECT_EQ(Listed(root), expected);
  // Inside a folder too, and again on a second listing.
  for (const QString& n : names) qvcloud::Touch(account + "/m/" + n);
  const PickerItemRef m = qvcloud::ChildNamed(root, "m");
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
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  const PickerItemRef docs = qvcloud::ChildNamed(root, "docs");
  struct Case {
    const PickerItemRef* folder;
    QString name;
    QString found;  // "" none
  };
  for (const Case& c : std::vector<Case>{{&root, "B.txt", "B.txt"},
                                         {&root, "b.txt", ""},
                                         {&root, "b", ""},
                                         {&root, "docs", "docs"},
                                         {&root, "missing", ""},
                                         {&docs, "deep", "deep"},
                                         {&docs, "B.txt", ""}}) {
    const Lookup got = LookUp(*c.folder, c.name);
    EXPECT_EQ(got.code, 0) << c.name.toStdString() << " " << got.error.toStdString();
    EXPECT_EQ(got.child.has_value(), !c.found.isEmpty()) << c.name.toStdString();
    if (!got.child) continue;
    EXPECT_EQ(got.child->name(), c.found);
    EXPECT_EQ(got.child->entryId(), qvcloud::ChildNamed(*c.folder, c.found).entryId());
    EXPECT_EQ(got.child->isLeaf(), c.found != "docs" && c.found != "deep");
  }
  // A found folder lists like any other.
  const Lookup deep = LookUp(docs, "deep");
  ASSERT_TRUE(deep.child);
  EXPECT_EQ(Listed(*deep.child), QStringList{"r.zip"});
  // Signed out: none, with the failure's code and text.
  service->setSignedIn(false);
  for (const PickerItemRef* folder : {&root, &docs}) {
    const Lookup out = LookUp(*folder, "B.txt");
    EXPECT_FALSE(out.child);
    EXPECT_EQ(out.code, PickerItemRef::kLookupFailed);
    EXPECT_FALSE(out.error.isEmpty());
  }
  // Where nothing can be looked up (a file, a folder on this computer, no item), it answers none all the
  // same: its callers wait for the answer to go on.
  service->setSignedIn(true);
  const PickerItemRef file = qvcloud::ChildNamed(root, "B.txt");
  for (const PickerItemRef& none : {file, PickerItemRef::initWithLocalPath(account + "/docs", true), PickerItemRef()}) {
    const Lookup out = LookUp(none, "deep");
    EXPECT_FALSE(out.child);
    EXPECT_EQ(out.code, PickerItemRef::kLookupFailed);
  }
}

// Lookups and new folders go through the item's own node (the one the transfers get, an account's top
// folder taking its entry from the lookup): it knows what they found or made among its children, once
// a name, and the answers are as before.
TEST(PickerItem, LookupsAndNewFoldersGoThroughTheItemsOwnNode) {
  const QString account = qvtest::TestRoot() + "/ownnode";
  qvcloud::Touch(account + "/B.txt");
  qvcloud::Touch(account + "/docs/r.zip");
  auto service = qvcloud::LocalAccount(account);
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  const PickerItemRef docs = qvcloud::ChildNamed(root, "docs");
  struct Case {
    const PickerItemRef* folder;
    QString file;  // a file it holds
    QString folderOnDisk;
    std::string childPrefix;  // the children's paths in the node tree
  };
  for (const Case& c : std::vector<Case>{{&root, "B.txt", account, "/"}, {&docs, "r.zip", account + "/docs", "/docs/"}}) {
    const auto node = std::dynamic_pointer_cast<Treeloom::NCloudFolder>(c.folder->innerItem());
    ASSERT_TRUE(node);
    auto childrenNamed = [&](const std::string& name) {
      int n = 0;
      for (const auto& child : node->ChildrenSnapshot())
        if (child->Name() == name) {
          ++n;
          EXPECT_EQ(child->_parent.lock(), node);
          EXPECT_EQ(child->Path(), c.childPrefix + name);
        }
      return n;
    };
    for (int round = 0; round < 2; ++round) {
      const Lookup got = LookUp(*c.folder, c.file);
      ASSERT_TRUE(got.child) << c.file.toStdString();
      EXPECT_EQ(got.code, 0);
      EXPECT_EQ(got.child->name(), c.file);
      EXPECT_EQ(got.child->oldParent(), std::optional<PickerItemRef>(*c.folder));
      EXPECT_EQ(childrenNamed(c.file.toStdString()), 1) << round;
    }
    EXPECT_NE(node->Entry(), nullptr);
    EXPECT_FALSE(LookUp(*c.folder, "missing").child);
    EXPECT_EQ(node->ChildCount(), 1u);

    struct Made {
      bool answered = false;
      std::optional<PickerItemRef> folder;
      long code = -1;
    };
    auto create = [&](const QString& name) {
      Made made;
      c.folder->createNewSubFolder(name, [&](std::optional<PickerItemRef> f, long code, QString) {
        made = {true, std::move(f), code};
      });
      EXPECT_TRUE(qvcloud::WaitFor([&] { return made.answered; }));
      return made;
    };
    const Made made = create("new");
    ASSERT_TRUE(made.folder);
    EXPECT_EQ(made.code, 0);
    EXPECT_EQ(made.folder->name(), "new");
    EXPECT_FALSE(made.folder->isLeaf());
    EXPECT_TRUE(QFileInfo(c.folderOnDisk + "/new").isDir());
    EXPECT_EQ(childrenNamed("new"), 1);
    const Made again = create("new");
    EXPECT_FALSE(again.folder);
    EXPECT_EQ(again.code, 3001);
    EXPECT_EQ(childrenNamed("new"), 1);
    EXPECT_EQ(c.folder->innerItem(), node);
  }
  // Signed out: the lookup fails as before, the new folder gets 1013.
  service->setSignedIn(false);
  for (const PickerItemRef* folder : {&root, &docs}) {
    EXPECT_EQ(LookUp(*folder, "B.txt").code, PickerItemRef::kLookupFailed);
    long code = -1;
    folder->createNewSubFolder("other", [&](std::optional<PickerItemRef>, long c, QString) { code = c; });
    EXPECT_TRUE(qvcloud::WaitFor([&] { return code != -1; }));
    EXPECT_EQ(code, 1013);
  }
}

TEST(PickerItem, ImageUIDOfItemsMadeOverEntries) {
  const QString account = qvtest::TestRoot() + "/images";
  qvcloud::Touch(account + "/one.png");
  qvcloud::Touch(account + "/two.png");
  auto service = qvcloud::LocalAccount(account);
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  const PickerItemRef one = qvcloud::ChildNamed(root, "one.png");
  const PickerItemRef two = qvcloud::ChildNamed(root, "two.png");
  const QRegularExpression form("^-\\d+$");
  EXPECT_TRUE(form.match(one.imageUID()).hasMatch()) << one.imageUID().toStdString();
  EXPECT_TRUE(form.match(two.imageUID()).hasMatch()) << two.imageUID().toStdString();
  EXPECT_NE(one.imageUID(), two.imageUID());
  const PickerItemRef copy = one;
  EXPECT_EQ(copy.imageUID(), one.imageUID());
  // Each listing makes new items, with keys of their own.
  EXPECT_NE(qvcloud::ChildNamed(root, "one.png").imageUID(), one.imageUID());
  EXPECT_TRUE(root.imageUID().isEmpty());
  EXPECT_TRUE(PickerItemRef::initWithLocalPath(account + "/one.png", false).imageUID().isEmpty());
}

TEST(PickerItem, ParentsAndCopies) {
  const QString account = qvtest::TestRoot() + "/parents";
  qvcloud::Touch(account + "/docs/deep/r.zip");
  auto service = qvcloud::LocalAccount(account);
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  const PickerItemRef docs = qvcloud::ChildNamed(root, "docs");
  const PickerItemRef deep = qvcloud::ChildNamed(docs, "deep");
  const PickerItemRef zip = qvcloud::ChildNamed(deep, "r.zip");
  struct Case {
    const PickerItemRef* item;
    const PickerItemRef* parent;  // null: none
  };
  for (const Case& c : std::vector<Case>{{&zip, &deep}, {&deep, &docs}, {&root, nullptr}}) {
    const std::optional<PickerItemRef> p = c.item->parent();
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
  const std::optional<PickerItemRef> top = docs.parent();
  ASSERT_TRUE(top);
  EXPECT_EQ(Listed(*top), QStringList{"docs"});
  // Local items: the folder on disk.
  const std::optional<PickerItemRef> local = PickerItemRef::initWithLocalPath(account + "/docs/deep/r.zip", false).parent();
  ASSERT_TRUE(local);
  EXPECT_EQ(local->localPath(), account + "/docs/deep");
  EXPECT_FALSE(local->isLeaf());
  EXPECT_FALSE(PickerItemRef::initWithLocalPath("/", true).parent());
  // A copy is a new root of the same account.
  for (const PickerItemRef* item : {&zip, &docs, &root}) {
    const PickerItemRef copy = item->copyAsRoot();
    EXPECT_TRUE(copy.isRoot());
    EXPECT_EQ(copy.cloudService(), service);
    EXPECT_EQ(Listed(copy), QStringList{"docs"});
  }
}

TEST(PickerItem, CopiesAreTheSameItemWithOneNode) {
  const QString account = qvtest::TestRoot() + "/same";
  qvcloud::Touch(account + "/f.txt");
  QDir().mkpath(account + "/d");
  auto service = qvcloud::LocalAccount(account);
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  for (const PickerItemRef& item : {root, qvcloud::ChildNamed(root, "f.txt"), qvcloud::ChildNamed(root, "d"),
                                      PickerItemRef::initWithLocalPath(account + "/f.txt", false),
                                      PickerItemRef::initWithLocalPath(account, true)}) {
    const PickerItemRef copy = item;
    EXPECT_TRUE(copy == item);
    EXPECT_EQ(copy.object(), item.object());
    // One node, whichever thread asks first.
    std::vector<std::shared_ptr<Treeloom::NItem>> nodes(4);
    std::vector<std::thread> askers;
    for (auto& n : nodes) askers.emplace_back([&n, copy] { n = copy.innerItem(); });
    for (auto& t : askers) t.join();
    ASSERT_NE(nodes[0], nullptr) << item.name().toStdString();
    for (const auto& n : nodes) EXPECT_EQ(n, nodes[0]);
    EXPECT_EQ(item.innerItem(), nodes[0]);
    // A name set on one handle is every handle's.
    copy.setName("renamed");
    EXPECT_EQ(item.name(), "renamed");
  }
  EXPECT_FALSE(root == PickerItemRef::initWithCloudService(service));
  EXPECT_FALSE(root == root.copyAsRoot());
  EXPECT_FALSE(PickerItemRef() == PickerItemRef());
  // The item lives on the main thread, also when a service's thread made it.
  const PickerItemRef f = qvcloud::ChildNamed(root, "f.txt");
  EXPECT_EQ(f.object()->thread(), QCoreApplication::instance()->thread());
}

TEST(PickerItem, ANamedCopyIsANewItemAndTheDownloadTakesItsName) {
  const QString account = qvtest::TestRoot() + "/named";
  qvcloud::Touch(account + "/we?ird.txt");
  auto service = qvcloud::LocalAccount(account);
  const PickerItemRef picked = qvcloud::ChildNamed(PickerItemRef::initWithCloudService(service), "we?ird.txt");
  const auto pickedNode = std::dynamic_pointer_cast<Treeloom::NCloudFile>(picked.innerItem());
  ASSERT_NE(pickedNode, nullptr);
  const PickerItemRef clean = picked.withName("weird.txt");
  EXPECT_FALSE(clean == picked);
  EXPECT_EQ(picked.name(), "we?ird.txt");
  EXPECT_EQ(clean.name(), "weird.txt");
  EXPECT_EQ(clean.entryId(), picked.entryId());
  EXPECT_EQ(clean.imageUID(), picked.imageUID());
  const auto cleanNode = std::dynamic_pointer_cast<Treeloom::NCloudFile>(clean.innerItem());
  ASSERT_NE(cleanNode, nullptr);
  EXPECT_NE(cleanNode, pickedNode);
  EXPECT_EQ(cleanNode->_downloadName, "weird.txt");
  EXPECT_TRUE(pickedNode->_downloadName.empty());
  // A name set after the node was made reaches it; the entry's own name clears it.
  picked.setName("other.txt");
  EXPECT_EQ(pickedNode->_downloadName, "other.txt");
  picked.setName("we?ird.txt");
  EXPECT_TRUE(pickedNode->_downloadName.empty());
}

TEST(PickerItem, ChildrenAreCachedAndTold) {
  const QString account = qvtest::TestRoot() + "/cache";
  for (const QString n : {"b.txt", "B.txt", "sub/x.txt"}) qvcloud::Touch(account + "/" + n);
  auto service = qvcloud::LocalAccount(account);
  using Op = Stratoline::LocalFolderService::Op;
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  int told = 0;
  QObject::connect(root.object(), &QXPickerItem::childrenChanged, [&] { ++told; });
  // A cloud folder: nothing on the first read, nor on a second during the load, which starts nothing.
  const int lists = service->requestCount(Op::List);
  EXPECT_FALSE(root.children());
  EXPECT_TRUE(root.isLoadingChildren());
  EXPECT_FALSE(root.children());
  ASSERT_TRUE(qvcloud::WaitFor([&] { return told == 1; }));
  EXPECT_EQ(service->requestCount(Op::List) - lists, 1);
  EXPECT_FALSE(root.isLoadingChildren());
  const auto kids = root.children();
  ASSERT_TRUE(kids);
  QStringList names;
  for (const PickerItemRef& k : *kids) {
    names << k.name();
    ASSERT_TRUE(k.oldParent());
    EXPECT_TRUE(*k.oldParent() == root);
  }
  EXPECT_EQ(names, (QStringList{"B.txt", "b.txt", "sub"}));
  // Cached: the same items again, no listing.
  EXPECT_TRUE(root.children()->first() == kids->first());
  EXPECT_EQ(service->requestCount(Op::List) - lists, 1);
  EXPECT_FALSE(kids->first().children());  // a file has none

  // A reload replaces them and tells; the handed list is the cached one.
  bool reloaded = false;
  root.reloadChildren([&](QList<PickerItemRef> children, QString) {
    reloaded = true;
    EXPECT_TRUE(root.children() && root.children()->first() == children.first());
  });
  ASSERT_TRUE(qvcloud::WaitFor([&] { return reloaded; }));
  EXPECT_EQ(told, 2);
  EXPECT_FALSE(root.children()->first() == kids->first());
  // Two overlapping reloads: the first answer applies, the older one never replaces the newer.
  int answers = 0;
  root.reloadChildren([&](QList<PickerItemRef>, QString) { ++answers; });
  root.reloadChildren([&](QList<PickerItemRef>, QString) { ++answers; });
  ASSERT_TRUE(qvcloud::WaitFor([&] { return answers == 2; }));
  EXPECT_GE(told, 3);
  EXPECT_LE(told, 4);

  // The old parent is weak: the children do not keep their folder.
  std::optional<PickerItemRef> sub;
  {
    const PickerItemRef top = PickerItemRef::initWithCloudService(service);
    sub = qvcloud::ChildNamed(top, "sub");
    ASSERT_TRUE(sub->oldParent());
    EXPECT_TRUE(*sub->oldParent() == top);
  }
  EXPECT_FALSE(sub->oldParent());
  // A lookup's child knows the folder.
  std::optional<PickerItemRef> found;
  root.loadChildWithName("sub", [&](std::optional<PickerItemRef> child, long, QString) { found = child; });
  ASSERT_TRUE(qvcloud::WaitFor([&] { return found.has_value(); }));
  ASSERT_TRUE(found->oldParent());
  EXPECT_TRUE(*found->oldParent() == root);

  // A local folder lists during the read, in byte order.
  const PickerItemRef local = PickerItemRef::initWithLocalPath(account, true);
  const auto localKids = local.children();
  ASSERT_TRUE(localKids);
  QStringList localNames;
  for (const PickerItemRef& k : *localKids) localNames << k.name();
  EXPECT_EQ(localNames, (QStringList{"B.txt", "b.txt", "sub"}));
  EXPECT_FALSE(localKids->last().isLeaf());
  EXPECT_FALSE(PickerItemRef::initWithLocalPath(account + "/b.txt", false).children());

  // Signed out: the load never comes, and later reads start nothing.
  service->setSignedIn(false);
  const PickerItemRef out = PickerItemRef::initWithCloudService(service);
  EXPECT_FALSE(out.children());
  const int before = service->requestCount(Op::Any);
  QTest::qWait(100);
  EXPECT_FALSE(out.children());
  EXPECT_TRUE(out.isLoadingChildren());
  EXPECT_EQ(service->requestCount(Op::Any), before);
}

TEST(PickerItem, TheFlatListIsTold) {
  const QString account = qvtest::TestRoot() + "/flat";
  qvcloud::Touch(account + "/a.txt");
  auto service = qvcloud::LocalAccount(account);
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  int told = 0;
  QObject::connect(root.object(), &QXPickerItem::subFilesOfChildrenChanged, [&] { ++told; });
  EXPECT_TRUE(root.subFilesOfChildren().isEmpty());
  const PickerItemRef a = qvcloud::ChildNamed(root, "a.txt");
  root.setSubFilesOfChildren({a});
  EXPECT_EQ(told, 1);
  ASSERT_EQ(root.subFilesOfChildren().size(), 1);
  EXPECT_TRUE(root.subFilesOfChildren().first() == a);
  EXPECT_TRUE(root.copyAsRoot().subFilesOfChildren().isEmpty());
}

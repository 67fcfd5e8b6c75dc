// The pane's file operations on real trees: a copy onto an item that came meanwhile fails and leaves it,
// a failed copy takes back what it made, pipes, sockets and devices are left out and named, a folder's
// place is found through its real parents, and a removal never follows a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/filespane/ItemFileOps.h"
#include "core/filespane/tests/TreeMaker.h"

using namespace quova;
using namespace fptest;

namespace {

// ItemFileOps takes paths as bytes, which b() makes from Qt's strings, and answers with a bool, an
// error text and, for copies, a list of what was left out. The tests build real trees, run one
// operation and compare the sorted listing from tree() with what should be there, so leftovers
// show as well as losses. contentOf() adds the bytes where a listing alone can't tell two files
// apart. The test folders have different names below root(), so one test's items don't show in
// another's listing.
QByteArray b(const QString& s) { return s.toUtf8(); }

QStringList tree(const QString& dir) {
  QStringList out;
  // The System filter brings in pipes, sockets and broken links, and Hidden brings in dot files;
  // without them a leftover of those kinds would go unseen. Links are listed but not entered.
  QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
  out.sort();
  return out;
}

// An unreadable file gives a marker text instead of nothing, so it can't pass for an empty file.
QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(PaneFileOps, ACopyOntoAnItemThatCameMeanwhileLeavesIt) {
  // The paste looked, found nothing, and then these appeared at the target.
  struct Case {
    const char* name;
    // Both kinds on both sides: the four cases cover every pairing of file and folder.
    bool sourceIsFolder, newcomerIsFolder;
  } cases[] = {{"file onto file", false, false}, {"folder onto folder", true, true}, {"folder onto file", true, false},
               {"file onto folder", false, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString dir = makeFolder(root() + QString("/meanwhile%1").arg(n++));
    const QString source = dir + "/src/item", target = dir + "/dst/item";
    if (c.sourceIsFolder) makeFile(source + "/inside.txt", "source");
    else makeFile(source, "source");
    if (c.newcomerIsFolder) makeFile(target + "/theirs/deep.txt", "theirs");
    else makeFile(target, "theirs");
    // Taken after the newcomer is in place, so it is the state that the refused copy has to leave.
    const QStringList before = tree(dir + "/dst");
    QString error;
    EXPECT_FALSE(ItemFileOps::copyItem(b(source), b(target), &error));
    // Read before other file calls are made, as those could set errno anew.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(tree(dir + "/dst"), before);
    // The listing compares names only; an overwritten file would keep its name and show just here.
    EXPECT_EQ(contentOf(c.newcomerIsFolder ? target + "/theirs/deep.txt" : target), "theirs");
  }
}

TEST(PaneFileOps, AFailedCopyTakesBackWhatItMadeAndNothingElse) {
  const QString dir = makeFolder(root() + "/failing");
  for (const char* f : {"a/1.txt", "a/b/2.txt", "a/b/c/3.txt", "a/z.txt"}) makeFile(dir + "/src/" + f, QByteArray(70000, 'x'));
  makeFile(dir + "/dst/other.txt", "stays");
  // Arms a single failure, so the source tree itself needs nothing wrong with it.
  ItemFileOps::failNextCopyForTests(ENOSPC);
  QString error;
  EXPECT_FALSE(ItemFileOps::copyItem(b(dir + "/src/a"), b(dir + "/dst/a"), &error));
  EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
  // The half-made folder a is gone as a whole, while the neighbour that was there before stays.
  EXPECT_EQ(tree(dir + "/dst"), QStringList{"other.txt"});
  // The source is whole: the folders a, a/b and a/b/c with four files make seven entries.
  EXPECT_EQ(tree(dir + "/src").size(), 7);
}

TEST(PaneFileOps, PipesSocketsAndDevicesAreLeftOutAndNamed) {
  const QString dir = makeFolder(root() + "/special");
  makeFile(dir + "/src/box/keep.txt", "kept");
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/src/box/pipe").constData(), 0644), 0);
  const QByteArray sockPath = b(dir + "/src/box/sock");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // Zeroed, so that the path copied in below ends with a null byte.
  sockaddr_un at {};
  at.sun_family = AF_UNIX;
  // Strictly less, to leave room for that null byte. A deep test folder would stop here instead of
  // writing past the array.
  ASSERT_LT(size_t(sockPath.size()), sizeof at.sun_path);
  std::memcpy(at.sun_path, sockPath.constData(), size_t(sockPath.size()));
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  // /dev/zero has no end, so a copy that read through the link would not finish.
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(dir + "/src/box/zero-link").constData()), 0);
  QDir().mkpath(dir + "/dst");
  QList<QByteArray> skipped;
  // Leaving items out is no failure: the copy answers true and the list tells the caller what is
  // not there.
  ASSERT_TRUE(ItemFileOps::copyItem(b(dir + "/src/box"), b(dir + "/dst/box"), nullptr, {&skipped}));
  // A link is copied as the link it is, wherever it leads.
  EXPECT_EQ(tree(dir + "/dst"), QStringList({"box", "box/keep.txt", "box/zero-link"}));
  // The order in which a folder is read isn't fixed, so the list is sorted before it is compared.
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, QList<QByteArray>({b(dir + "/src/box/pipe"), sockPath}));
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    skipped.clear();
    // The same holds when the device is the item itself: true, its path in the list, and nothing
    // made at the target.
    EXPECT_TRUE(ItemFileOps::copyItem(device, b(dir + "/dst/dev"), nullptr, {&skipped}));
    EXPECT_EQ(skipped, QList<QByteArray>{device});
    EXPECT_FALSE(QFileInfo::exists(dir + "/dst/dev"));
  }
  ::close(sock);
}

TEST(PaneFileOps, AFolderIsFoundInsideItselfThroughItsRealParents) {
  const QString dir = makeFolder(root() + "/relations");
  makeFile(dir + "/proj/sub/in.txt");
  makeFile(dir + "/other/x.txt");
  QDir().mkpath(dir + "/links");
  ASSERT_EQ(::symlink(QFile::encodeName(dir + "/proj/sub").constData(), QFile::encodeName(dir + "/links/alias").constData()), 0);
  // A relative link counts from the folder it lies in, so links/up leads to proj and links/up/sub
  // is proj/sub.
  ASSERT_EQ(::symlink("../proj", QFile::encodeName(dir + "/links/up").constData()), 0);
  using R = ItemFileOps::Relation;
  // The target's last part need not exist. For links/alias/proj the parent is resolved to
  // proj/sub, which lies in proj, so proj would be copied into itself although the two path texts
  // share no such prefix.
  const struct {
    const char* source;
    const char* target;
    R expect;
  } cases[] = {{"proj", "links/alias/proj", R::SourceHoldsTarget},
               {"proj", "proj/sub/proj", R::SourceHoldsTarget},
               {"proj", "links/up/sub/proj", R::SourceHoldsTarget},
               {"proj/sub/in.txt", "links/alias/in.txt", R::Same},
               {"proj/sub/in.txt", "proj", R::TargetHoldsSource},
               {"proj", "other/proj", R::Apart},
               {"links/alias", "proj/sub/alias", R::Apart}};  // a link is copied as a link
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
    EXPECT_EQ(ItemFileOps::relation(b(dir + "/" + c.source), b(dir + "/" + c.target)), c.expect);
  }
}

TEST(PaneFileOps, ARemovalNeverFollowsALink) {
  const QString dir = makeFolder(root() + "/removal");
  makeFile(dir + "/outside/precious.txt", "keep me");
  makeFile(dir + "/gone/deep/file.txt");
  // One link lies deep in the removed tree and the other, below, is the removed item itself, as
  // these can take different ways through a removal.
  ASSERT_EQ(::symlink(QFile::encodeName(dir + "/outside").constData(), QFile::encodeName(dir + "/gone/deep/link").constData()), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(dir + "/outside").constData(), QFile::encodeName(dir + "/top-link").constData()), 0);
  EXPECT_TRUE(ItemFileOps::removeTree(b(dir + "/gone")));
  EXPECT_TRUE(ItemFileOps::removeTree(b(dir + "/top-link")));
  // Both links are gone and the folder they lead to still has its file.
  EXPECT_EQ(tree(dir), QStringList({"outside", "outside/precious.txt"}));
  QString error;
  EXPECT_FALSE(ItemFileOps::removeTree(b(dir + "/missing"), &error));
  EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

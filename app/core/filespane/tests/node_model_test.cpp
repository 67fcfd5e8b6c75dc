// The file nodes over real trees: listing order and invisible names, identity across listings, packages
// and bundles, sizes, index paths, the change operations and the gathering of the flat list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/filespane/FileGathering.h"
#include "core/filespane/FolderListing.h"
#include "core/filespane/NodeSort.h"
#include "core/filespane/QXRootNodeFolder.h"
#include "core/filespane/tests/TreeMaker.h"
#include "platform/MainThread.h"
#include "testsupport/QtPrinters.h"

using namespace quova;
using namespace fptest;

namespace {

// Keeps the order of the nodes, so comparing the result with a list checks order and membership at
// once, and a node listed twice would show.
QStringList names(const NodeList& nodes) {
  QStringList out;
  for (const auto& n : nodes) out << n->name();
  return out;
}

// Turns this thread's event loop in slices of at most 20 ms, because results queued to the thread
// are delivered only while events are processed. The closing call of done() decides the result, so
// a condition met during the very last slice still counts.
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace

TEST(NodeListing, OrderAndInvisibleNames) {
  // `files` are created, `hiddenList` becomes the folder's .hidden file unless it is empty, and
  // `listed` is the exact order expected. Digits compare as numbers, so file2 comes before file10,
  // and case is ignored, so A.txt comes before b.txt.
  struct Case {
    QStringList files;
    QString hiddenList;
    QStringList listed;
  } cases[] = {
      {{"b.txt", "A.txt", "file10", "file2", ".x"}, "", {"A.txt", "b.txt", "file2", "file10"}},
      {{"b.txt", "A.txt", "file10", "file2", "secret"}, "secret\n", {"A.txt", "b.txt", "file2", "file10"}},
      // Full-width letters sort with their plain forms; equal names under the rules keep a fixed order.
      {{"\uFF42.txt", "a.txt", "c.txt"}, "", {"a.txt", "\uFF42.txt", "c.txt"}},
      {{"B", "b", "a"}, "", {"a", "B", "b"}},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Each case gets a folder of its own, case0, case1 and so on, so the files of one never appear
    // in the listing of the next.
    const QString dir = makeFolder(root() + QString("/case%1").arg(i++));
    for (const QString& f : c.files) makeFile(dir + "/" + f);
    if (!c.hiddenList.isEmpty()) makeFile(dir + "/.hidden", c.hiddenList.toUtf8());
    auto folder = QXNodeFolder::make(dir);
    const auto kids = folder->children();
    ASSERT_TRUE(kids);
    EXPECT_EQ(names(*kids), c.listed) << dir.toStdString();
  }
}

// A folder from outside may hold anything as its .hidden list: a named pipe or a folder hides nothing, and
// the listing never waits on it.
TEST(NodeListing, AHiddenListThatIsNoFileHidesNothing) {
  const QString dir = makeFolder(root() + "/pipe");
  makeFile(dir + "/shown");
  // Opening a pipe for reading normally blocks until a writer opens it, and none ever does here,
  // so a listing that simply opened the list would hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/.hidden").constData(), 0600), 0);
  EXPECT_EQ(names(*QXNodeFolder::make(dir)->children()), QStringList{"shown"});
  const QString other = makeFolder(root() + "/folder");
  makeFile(other + "/shown");
  makeFolder(other + "/.hidden");
  EXPECT_EQ(names(*QXNodeFolder::make(other)->children()), QStringList{"shown"});
}

TEST(NodeListing, NewFileInSecondReadAndSameNodes) {
  const QString dir = makeFolder(root() + "/f");
  makeFile(dir + "/one");
  makeFile(dir + "/two");
  auto folder = QXNodeFolder::make(dir);
  // The copied list holds shared pointers, so the first nodes stay alive. That makes the address
  // comparisons below meaningful: a freed node's address could be used again by a new one.
  const NodeList first = *folder->children();
  makeFile(dir + "/three");
  const NodeList second = *folder->children();
  // "three" sorts between "one" and "two", so "two" moves from index 1 to index 2 and its node has
  // to be looked for there.
  EXPECT_EQ(names(second), QStringList({"one", "three", "two"}));
  EXPECT_EQ(first[0].get(), second[0].get());
  EXPECT_EQ(first[1].get(), second[2].get());
  EXPECT_EQ(static_cast<QXFileNode*>(second[1].get())->parent(), folder);
}

// Being a folder is what the latest listing saw: a folder that became a file under the same name, and a
// file that became a folder, read as they are now on the next listing, the nodes kept.
TEST(NodeListing, AKindChangedOnDiskFollowsTheNextListing) {
  const QString dir = makeFolder(root() + "/k");
  makeFolder(dir + "/was-folder");
  makeFile(dir + "/was-file");
  auto folder = QXNodeFolder::make(dir);
  const NodeList first = *folder->children();
  // The two names first differ at "i" against "o", so the file is at index 0. The swap below keeps
  // both names, and with them both positions.
  ASSERT_EQ(names(first), QStringList({"was-file", "was-folder"}));
  auto* file = static_cast<QXFileNode*>(first[0].get());
  auto* sub = static_cast<QXFileNode*>(first[1].get());
  EXPECT_FALSE(file->isDirectory());
  EXPECT_TRUE(sub->isDirectory());
  EXPECT_TRUE(file->isLeaf());
  EXPECT_FALSE(sub->isLeaf());
  // Both old entries go before either new one is made, as each name is taken again by the other
  // kind.
  ASSERT_TRUE(QDir(dir + "/was-folder").removeRecursively());
  ASSERT_TRUE(QFile::remove(dir + "/was-file"));
  makeFile(dir + "/was-folder");
  makeFolder(dir + "/was-file");
  const NodeList second = *folder->children();
  ASSERT_EQ(second.size(), 2);
  // The addresses stay the same while the answers of isDirectory() change, so code that holds a
  // node across listings sees the new kind.
  EXPECT_EQ(second[0].get(), file);
  EXPECT_EQ(second[1].get(), sub);
  EXPECT_TRUE(file->isDirectory());
  EXPECT_FALSE(sub->isDirectory());
  EXPECT_TRUE(sub->isLeaf());
}

TEST(NodeListing, PackagesBundlesAndSizes) {
  const QString dir = makeFolder(root() + "/p");
  makeFile(dir + "/Report.pages/index.xml");
  makeFile(dir + "/Notes.rtfd/TXT.rtf");
  makeFile(dir + "/Tool.app/Contents/Info.plist");
  makeFile(dir + "/empty", "");
  makeFile(dir + "/big", QByteArray(2000, 'z'));
  makeFolder(dir + "/plain");
  auto folder = QXNodeFolder::make(dir);
  // Lists the folder anew at each call and gives a null pointer for a name that is not there. The
  // loop asserts on that before it uses the node.
  auto node = [&](const QString& n) {
    const NodeList kids = *folder->children();
    for (const auto& k : kids)
      if (k->name() == n) return std::static_pointer_cast<QXNodeFolder>(k);
    return FolderPtr();
  };
  // `hasPackageContents` tells whether childrenNoPackageContents() holds a value at all, not
  // whether the list has entries: the plain file and the empty folder both have one. A package
  // counts as a leaf although it is a folder, and Notes.rtfd is a package without being a bundle.
  struct Case {
    QString name;
    bool isFolder, isLeaf, isPackage, isBundle, hasPackageContents;
    QString size;
  } cases[] = {
      {"Report.pages", true, true, true, true, false, "--"},
      {"Notes.rtfd", true, true, true, false, true, "--"},
      {"Tool.app", true, true, true, true, false, "--"},
      {"plain", true, false, false, false, true, "--"},
      {"empty", false, true, false, false, true, "--"},
      {"big", false, true, false, false, true, "2 kB"},
  };
  for (const Case& c : cases) {
    auto n = node(c.name);
    ASSERT_TRUE(n) << c.name.toStdString();
    EXPECT_EQ(n->isFolder(), c.isFolder) << c.name.toStdString();
    EXPECT_EQ(n->isLeaf(), c.isLeaf) << c.name.toStdString();
    EXPECT_EQ(n->isPackage(), c.isPackage) << c.name.toStdString();
    EXPECT_EQ(n->isBundle(), c.isBundle) << c.name.toStdString();
    EXPECT_EQ(n->childrenNoPackageContents().has_value(), c.hasPackageContents) << c.name.toStdString();
    EXPECT_EQ(n->formattedFileSize(), c.size) << c.name.toStdString();
  }
  EXPECT_EQ(node("big")->documentKind().isEmpty(), false);
  EXPECT_TRUE(node("big")->modificationDate().isValid());
}

TEST(NodeListing, IndexPathsAndFollowing) {
  // In listing order the top holds a and z.txt, a holds a.txt and b, and b holds c.txt. So c.txt
  // is reached by child 0, then child 1, then child 0.
  const QString dir = makeFolder(root() + "/t");
  makeFile(dir + "/a/b/c.txt");
  makeFile(dir + "/a/a.txt");
  makeFile(dir + "/z.txt");
  auto rootNode = QXNodeFolder::make(dir);
  EXPECT_TRUE(rootNode->indexPath().isEmpty());
  auto a = (*rootNode->children())[0];
  EXPECT_EQ(a->indexPath(), QList<int>({0}));
  auto b = (*a->children())[1];
  ASSERT_EQ(b->name(), "b");
  auto c = (*b->children())[0];
  EXPECT_EQ(c->indexPath(), QList<int>({0, 1, 0}));
  EXPECT_EQ(rootNode->entryByFollowingIndexPath(c->indexPath()), c);
  // An empty path takes no step and gives the starting node itself.
  EXPECT_EQ(rootNode->entryByFollowingIndexPath({}), rootNode);
  EXPECT_EQ(rootNode->entryByFollowingIndexPath({2}), nullptr);   // the child count
  // The first step succeeds and reaches a, which has two children; the second is out of range. The
  // answer is null, not the last node reached.
  EXPECT_EQ(rootNode->entryByFollowingIndexPath({0, 5}), nullptr);
  EXPECT_EQ(rootNode->entryByFollowingIndexPath({-1}), nullptr);
  EXPECT_EQ(std::static_pointer_cast<QXNodeFolder>(c)->getRoot(), rootNode);
}

TEST(NodeListing, UnreadableAndRemovedFoldersListEmpty) {
  const QString dir = makeFolder(root() + "/u");
  makeFile(dir + "/inside");
  auto folder = QXNodeFolder::make(dir);
  EXPECT_EQ(folder->children()->size(), 1);
  // Root can list a folder whatever its permission bits say, so this check would fail for root.
  // The bits are put back afterwards because the removal below has to read the folder.
  if (::geteuid() != 0) {
    ::chmod(QFile::encodeName(dir).constData(), 0);
    // The optional still holds a value here: a folder that cannot be read gives an empty list, not
    // an absent one.
    EXPECT_TRUE(folder->children()->isEmpty());
    ::chmod(QFile::encodeName(dir).constData(), 0755);
  }
  QDir(dir).removeRecursively();
  EXPECT_TRUE(folder->children()->isEmpty());
  auto file = QXNodeFolder::make(makeFile(root() + "/plainfile"));
  EXPECT_TRUE(file->children()->isEmpty());
}

TEST(NodeChanges, OperationsTellObservers) {
  const QString dir = makeFolder(root() + "/c");
  makeFile(dir + "/a");
  auto folder = QXNodeFolder::make(dir);
  int told = 0;
  // Connected without a context object, the lambda runs directly inside the emit, so `told` is up
  // to date as soon as each call returns.
  QObject::connect(folder.get(), &QXBaseNode::childrenChanged, [&] { ++told; });
  folder->setChildren(std::nullopt);
  EXPECT_EQ(told, 1);
  makeFile(dir + "/b");
  // This node is made on its own, not taken from the folder's listing; the folder still ends up
  // with two cached children.
  auto b = QXNodeFolder::make(dir + "/b");
  folder->addChildrenObject(b);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(folder->cachedChildren().size(), 2);
  // The file leaves the disk before the node is removed. The cached list drops to one entry, yet
  // the removal sends no signal, so `told` stays at 2.
  QFile::remove(dir + "/b");
  folder->removeChildrenObject(b);  // no longer listed: nothing to remove
  EXPECT_EQ(told, 2);
  EXPECT_EQ(folder->cachedChildren().size(), 1);
}

TEST(NodeGathering, FlatListSkipsAndFollowsNoLinks) {
  // The tree holds one entry for each rule: the _build folder is skipped with its content while
  // the file _notes.txt stays, Tool.app is entered, dot names and names in a .hidden list are left
  // out, and the link back to the top is listed but not entered.
  const QString dir = makeFolder(root() + "/g");
  makeFile(dir + "/_build/obj.o");
  makeFile(dir + "/_notes.txt");
  makeFile(dir + "/Tool.app/Contents/MacOS/tool");
  makeFile(dir + "/sub/deep/file2");
  makeFile(dir + "/sub/file10");
  makeFile(dir + "/.hiddenfile");
  makeFile(dir + "/sub/.hidden", "masked\n");
  makeFile(dir + "/sub/masked");
  makeFile(dir + "/locked/unseen");
  ::symlink(QFile::encodeName(dir).constData(), QFile::encodeName(dir + "/loop").constData());
  const bool canLock = ::geteuid() != 0;
  if (canLock) ::chmod(QFile::encodeName(dir + "/locked").constData(), 0);
  RootPtr r = QXRootNodeFolder::make(dir);
  int told = 0;
  // The connection is made after the node, yet one signal is expected. The test therefore relies
  // on the result not being delivered before this point.
  QObject::connect(r.get(), &QXBaseNode::subFilesChanged, [&] { ++told; });
  ASSERT_TRUE(waitFor([&] { return r->hasGathered(); }));
  EXPECT_EQ(told, 1);
  QStringList got = names(r->subFilesOfChildren());
  // The order is by name over the whole tree, not folder by folder: file2 from sub/deep comes
  // before file10 from sub.
  QStringList expected = {"_notes.txt", "file2", "file10", "loop", "tool"};
  // "unseen" sorts after "tool", so appending it keeps the expected list in order.
  if (!canLock) expected << "unseen";  // root reads every folder
  EXPECT_EQ(got, expected);
  // The nodes are QObjects, and they have to belong to the main thread whichever thread walked the
  // disk.
  for (const auto& n : r->subFilesOfChildren()) EXPECT_EQ(n->thread(), QCoreApplication::instance()->thread());
  if (canLock) ::chmod(QFile::encodeName(dir + "/locked").constData(), 0755);
}

TEST(NodeGathering, PseudoFileSystemsAreSkipped) {
  // A walk from "/" would otherwise enter /proc and /sys; they are the mount table's pseudo points.
  const QSet<QByteArray> pseudo = FileGathering::pseudoMountPoints();
  EXPECT_TRUE(pseudo.contains("/proc"));
  EXPECT_TRUE(pseudo.contains("/sys"));
  // "/" is a mount point too; counted as pseudo, it would make a gathering from the top skip
  // everything.
  EXPECT_FALSE(pseudo.contains("/"));
  // The flag is set before the walk starts, so the call must return at once with nothing instead
  // of walking the whole machine.
  std::atomic<bool> stop{true};
  EXPECT_TRUE(FileGathering::gather("/", &stop).isEmpty());
}

TEST(NodeGathering, MissingRootGathersNothing) {
  const QString dir = makeFolder(root() + "/none");
  RootPtr r = QXRootNodeFolder::make(dir + "/missing");
  // Gathering has to be reported as finished even when there is no folder to read, or a caller
  // waiting for it would wait forever.
  ASSERT_TRUE(waitFor([&] { return r->hasGathered(); }));
  EXPECT_TRUE(r->subFilesOfChildren().isEmpty());
}

TEST(NodeSortOrder, LessThan) {
  EXPECT_TRUE(NodeSort::lessThan("file2", "file10"));
  EXPECT_TRUE(NodeSort::lessThan("A.txt", "b.txt"));
  // Either order of the two is accepted, but not both at once: a comparison that holds both ways
  // breaks what sorting requires.
  EXPECT_FALSE(NodeSort::lessThan("b", "B") && NodeSort::lessThan("B", "b"));
}

// Another user's folder, for a test run as root: the checks run in a child that has dropped to nobody.
TEST(NodeGathering, UnreadableFolderIsSkippedAndTheRestGathered) {
  // mkdtemp makes the folder with mode 0700, which would keep the child out once it has changed
  // user, so the mode is widened right after.
  char templ[] = "/tmp/qvunreadable.XXXXXX";
  ASSERT_TRUE(::mkdtemp(templ));
  const QString dir = QString::fromLocal8Bit(templ);
  ::chmod(templ, 0755);
  makeFile(dir + "/a/first.txt");
  makeFile(dir + "/locked/hidden-from-you.txt");
  makeFile(dir + "/z/last.txt");
  // The modes are set outright so that the umask of the test run cannot take away the child's
  // access.
  for (const char* sub : {"/a", "/z"}) ::chmod(QFile::encodeName(dir + sub).constData(), 0755);
  for (const char* f : {"/a/first.txt", "/z/last.txt"}) ::chmod(QFile::encodeName(dir + f).constData(), 0644);
  ::chmod(QFile::encodeName(dir + "/locked").constData(), 0700);
  // Not root: the folder's owner is this user; taking its permissions away does the same.
  const bool root = ::geteuid() == 0;
  if (!root) ::chmod(QFile::encodeName(dir + "/locked").constData(), 0);
  // Only the child gives up its user, since a process that has dropped root this way cannot take
  // it back and the parent still has to clean up.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // A failed expectation in the child would mark only the child's copy of the test, so the result
  // travels as an exit code: 10 for a failed change of user, 11 for wrong files, 12 for a locked
  // folder that could be read. _exit also skips the exit handlers inherited from the parent.
  if (child == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    const QList<QByteArray> files = FileGathering::gather(dir.toUtf8());
    QStringList names;
    for (const QByteArray& p : files) names << QString::fromUtf8(p.mid(p.lastIndexOf('/') + 1));
    if (names != QStringList({"first.txt", "last.txt"})) ::_exit(11);
    if (FolderListing::list(dir + "/locked").readable) ::_exit(12);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(QFile::encodeName(dir + "/locked").constData(), 0700);
  // Cleaning up comes before the checks, as a failing ASSERT returns from the test at once and
  // would leave the folder behind.
  QDir(dir).removeRecursively();
  // A child ended by a signal has no exit status, so this must hold before WEXITSTATUS means
  // anything.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

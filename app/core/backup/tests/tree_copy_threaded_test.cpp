// The run's tree copy and removal over a tree large enough for their threads: every item's kind, mode
// and time kept (read back by find, compared with diff -r), links copied as links, hard links in link
// mode, items that cannot be copied reported in the walk's order while the rest is copied; removal of a
// copy and its linked copy with read-only folders and links out of them, whose targets stay; later
// removals handed over from several threads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>
#include <vector>

#include "core/backup/TreeCopy.h"
#include "core/documents/TreeRemoval.h"
#include "core/documents/tests/DocumentFixture.h"

using namespace quova;

namespace {

class TreeCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // 12 folders of 30 files each, with odd modes and times, a read-only folder, a link and an empty folder.
    for (int d = 0; d < 12; ++d)
      for (int f = 0; f < 30; ++f) write(QString("src/d%1/sub/f%2.txt").arg(d).arg(f), QByteArray(f * 97, char('a' + d)));
    write("src/top.txt", "top");
    ::chmod(path("src/d3/sub/f7.txt"), 0444);
    ::chmod(path("src/d4/sub/f1.txt"), 0750);
    QDir().mkpath(QString(path("src/empty")));
    ::symlink("../top.txt", path("src/d0/link"));
    ::chmod(path("src/d5/sub"), 0555);
    ::chmod(path("src/d5"), 0500);
    sh("touch -h -d '2001-02-03 04:05:06' src/d2/sub/f3.txt src/d0/link src/d5/sub src/empty");
  }
  void TearDown() override { sh("chmod -R u+rwx src copy links 2>/dev/null; true"); }

  void write(const QString& relative, const QByteArray& bytes) {
    const QString p = dir.path() + "/" + relative;
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray path(const QString& relative) const { return QFile::encodeName(dir.path() + "/" + relative); }
  QString sh(const QString& command) { return qvdoc::Sh(dir.path(), command); }
  // Every item below the folder: path, kind, mode, modification time, link target.
  QString listing(const QString& relative) {
    return sh("cd " + relative + " && find . -mindepth 1 -printf '%P %y %m %T@ %l\\n' | sort");
  }

  QTemporaryDir dir;
};

TEST_F(TreeCopyTest, AKeptCopyOfEveryItem) {
  QList<TreeCopyFailure> failed;
  ASSERT_TRUE(TreeCopy::copy(dir.path() + "/src", dir.path() + "/copy", false, &failed));
  EXPECT_TRUE(failed.isEmpty());
  const QString src = listing("src");
  EXPECT_EQ(src.count('\n'), 12 * 30 + 12 * 2 + 3);
  EXPECT_EQ(listing("copy"), src);
  EXPECT_EQ(sh("diff -r --no-dereference src copy >/dev/null && echo same"), "same\n");
  // Copies, not links: the copy's files have their own inodes.
  EXPECT_EQ(sh("stat -c %h copy/d1/sub/f2.txt"), "1\n");
  EXPECT_EQ(sh("readlink copy/d0/link"), "../top.txt\n");
  // A target already there is not written over.
  failed.clear();
  EXPECT_FALSE(TreeCopy::copy(dir.path() + "/src/top.txt", dir.path() + "/copy/top.txt", false, &failed));
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(sh("cat copy/top.txt"), "top");
}

TEST_F(TreeCopyTest, LinkModeHardLinksTheFiles) {
  ASSERT_TRUE(TreeCopy::copy(dir.path() + "/src", dir.path() + "/copy", false, nullptr));
  ASSERT_TRUE(TreeCopy::copy(dir.path() + "/copy", dir.path() + "/links", true, nullptr));
  EXPECT_EQ(sh("stat -c %i copy/d7/sub/f9.txt"), sh("stat -c %i links/d7/sub/f9.txt"));
  EXPECT_EQ(sh("find links -type f -links 1 | wc -l"), "0\n");
  EXPECT_EQ(listing("links"), listing("copy"));
}

TEST_F(TreeCopyTest, WhatCannotBeCopiedIsReportedInOrderAndTheRestIsCopied) {
  ASSERT_EQ(::mkfifo(path("src/d1/sub/a.fifo"), 0600), 0);
  ASSERT_EQ(::mkfifo(path("src/d9/sub/b.fifo"), 0600), 0);
  QList<TreeCopyFailure> failed;
  EXPECT_FALSE(TreeCopy::copy(dir.path() + "/src", dir.path() + "/copy", false, &failed));
  ASSERT_EQ(failed.size(), 2);
  // In the walk's order, which is find's (both follow the folders' listings).
  EXPECT_EQ(failed[0].path + "\n" + failed[1].path + "\n", sh("find " + dir.path() + "/src -type p"));
  for (const TreeCopyFailure& f : failed) EXPECT_FALSE(f.reason.isEmpty());
  EXPECT_EQ(sh("cd copy && find . -type f | wc -l"), QString::number(12 * 30 + 1) + "\n");
  // A write that fails part-way leaves no partial file.
  TreeCopy::injectWriteError(ENOSPC, 5000);
  failed.clear();
  EXPECT_FALSE(TreeCopy::copy(dir.path() + "/src/d11", dir.path() + "/full", false, &failed));
  TreeCopy::injectWriteError(0, 0);
  ASSERT_FALSE(failed.isEmpty());
  for (const TreeCopyFailure& f : failed) EXPECT_EQ(f.reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
  for (const QString& f : QDir(dir.path() + "/full/sub").entryList(QDir::Files))
    EXPECT_EQ(QFileInfo(dir.path() + "/full/sub/" + f).size(), QFileInfo(dir.path() + "/src/d11/sub/" + f).size()) << f.toStdString();
}

TEST_F(TreeCopyTest, RemovalTakesTheWholeCopyAndNoLinkTarget) {
  ASSERT_TRUE(TreeCopy::copy(dir.path() + "/src", dir.path() + "/copy", false, nullptr));
  ASSERT_TRUE(TreeCopy::copy(dir.path() + "/copy", dir.path() + "/links", true, nullptr));
  ASSERT_EQ(::symlink(path("src").constData(), path("copy/outside")), 0);
  ASSERT_EQ(::symlink(path("src/d1").constData(), path("links/d2/sub/outside")), 0);
  ASSERT_EQ(::symlink(path("src").constData(), path("given-link")), 0);
  write("other/keep.txt", "keep");
  // Both trees at once, a link given as a tree, a folder already gone and no path at all.
  EXPECT_TRUE(TreeRemoval::remove({dir.path() + "/copy", dir.path() + "/links", dir.path() + "/given-link",
                                   dir.path() + "/nothing-here", QString()}));
  for (const char* gone : {"/copy", "/links", "/given-link"}) {
    EXPECT_FALSE(QFileInfo::exists(dir.path() + gone)) << gone;
    EXPECT_FALSE(QFileInfo(dir.path() + gone).isSymLink()) << gone;
  }
  // The links' targets and everything beside the trees stay, read-only folders as they were.
  EXPECT_EQ(listing("src").count('\n'), 12 * 30 + 12 * 2 + 3);
  EXPECT_EQ(sh("stat -c %a src/d5 src/d5/sub"), "500\n555\n");
  EXPECT_TRUE(QFileInfo::exists(dir.path() + "/other/keep.txt"));
  EXPECT_TRUE(TreeRemoval::remove({dir.path() + "/other"}));
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/other"));
}

TEST_F(TreeCopyTest, LaterRemovalsRunOnTheirWorkerAndCanBeWaitedFor) {
  // A deep chain of folders (one descriptor a level while it is emptied) and wide copies, handed over
  // from several threads while the worker removes the first.
  QString deep = dir.path() + "/deep";
  for (int i = 0; i < 300; ++i) deep += "/l";
  ASSERT_TRUE(QDir().mkpath(deep));
  write(QString("deep") + QString("/l").repeated(300) + "/f.txt", "f");
  std::vector<std::thread> handing;
  for (int t = 0; t < 4; ++t) {
    const QString copy = dir.path() + QString("/copy%1").arg(t);
    ASSERT_TRUE(TreeCopy::copy(dir.path() + "/src", copy, false, nullptr));
    handing.emplace_back([copy] { TreeRemoval::removeLater({copy}); });
  }
  TreeRemoval::removeLater({dir.path() + "/deep"});
  for (std::thread& t : handing) t.join();
  TreeRemoval::waitForPending();
  EXPECT_EQ(TreeRemoval::pendingCount(), 0);
  EXPECT_EQ(sh("ls"), "src\n");
}

}  // namespace

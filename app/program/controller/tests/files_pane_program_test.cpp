// The files pane in the archive window as the program assembles it (its real ProgramWindowHost,
// the desktop's Trash and applications), driven through the pane's context menu: a paste takes only
// files, folders and links and names the rest, never blocks the next command and refuses a folder into
// its own child through a linked folder; names that are not valid text are trashed and renamed by their
// bytes and refused where a path goes on as text; the Trash makes its folders, takes links themselves
// and a failure says why; a renamed folder moves its shown children; a terminal program opens in the
// terminal emulator and leaves no zombie; an add keeps a folder's files beside a pipe.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QAbstractItemModelTester>
#include <QProcess>
#include <QSignalSpy>
#include <QTreeView>
#include <QUrl>

#include "core/documents/QXZipArchive.h"
#include "core/filespane/ItemFileOps.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/filespane/QXRootNodeFolder.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/DesktopApplications.h"
#include "platform/LocalFileUrl.h"
#include "program/controller/tests/AssembledApplicationFixture.h"
#include "ui/filespane/FilesPaneView.h"

using namespace quova;

namespace {

QByteArray bytes(const QString& s) { return s.toUtf8(); }

void writeBytes(const QByteArray& path, const QByteArray& content) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path.constData();
  ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
  ::close(fd);
}

QByteArray readBytes(const QByteArray& path) {
  QByteArray out;
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(fd);
  return out;
}

bool present(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0;
}

bool isLink(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t modeOf(const QByteArray& path) {
  struct stat st {};
  return ::stat(path.constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void putOnClipboard(const QList<QByteArray>& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QByteArray& p : paths) urls << LocalFileUrl::fromLocalPath(p);
  data->setUrls(urls);
  QGuiApplication::clipboard()->setMimeData(data);
}

QStringList membersOf(const QString& zip) {
  QProcess p;
  p.start("zipinfo", {"-1", zip});
  p.waitForFinished();
  QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  out.sort();
  return out;
}

class FilesPaneProgram : public qvtest::AssembledApplication {
 protected:
  void TearDown() override {
    // Names that are not valid text are beyond the test folder's own removal.
    for (const QByteArray& folder : leftovers_) ItemFileOps::removeTree(folder);
    AssembledApplication::TearDown();
  }
  QString folder(const QString& name) {
    const QString path = qvtest::TestRoot() + "/" + name;
    QDir().mkpath(path);
    return path;
  }
  // Starts the program with an archive and shows the folder in the window's files pane.
  QXZipArchiveWindow* openWithPane(const QByteArray& shown, const QString& archive = {}) {
    const QString zip = archive.isEmpty() ? makeZip("a.zip") : archive;
    app->launch({zip}, {}, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
    QXZipArchiveWindow* w = windowOf(zip);
    if (!w) return nullptr;
    w->windowController()->toggleExpandedMode();
    pane(w)->loadFileWithUrl(LocalFileUrl::fromLocalPath(shown));
    settle(w);
    return w;
  }
  static QXFileExpandedViewController* pane(QXZipArchiveWindow* w) { return w->fileExpandedViewController(); }
  static FilesPaneView* paneView(QXZipArchiveWindow* w) { return w->findChild<FilesPaneView*>(); }
  static void settle(QXZipArchiveWindow* w) {
    QXFileExpandedViewController* p = pane(w);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !p->arrayModel()->isLoading() && !p->treeModel()->isLoading() && !p->itemActionRunning(); }, 20000));
    QCoreApplication::processEvents();
  }
  // The shown folder's row whose path's bytes end so.
  static NodePtr row(QXZipArchiveWindow* w, const QByteArray& nameBytes) {
    for (const NodePtr& n : pane(w)->arrayModel()->topNodes())
      if (n->localPath().endsWith("/" + nameBytes)) return n;
    return {};
  }
  // Presses the item of the pane's context menu for the selection.
  static void press(QXZipArchiveWindow* w, const QString& action) {
    std::unique_ptr<QMenu> menu(paneView(w)->contextMenu());
    QAction* item = menu->findChild<QAction*>(action);
    ASSERT_NE(item, nullptr) << action.toStdString();
    ASSERT_TRUE(item->isEnabled() && item->isVisible()) << action.toStdString();
    item->trigger();
  }
  static QByteArray trashFiles() { return qgetenv("XDG_DATA_HOME") + "/Trash/files"; }
  void leaveToRemove(const QByteArray& folder) { leftovers_ << folder; }
  QString promptLog() const { return prompter.log().join('\n'); }

 private:
  QList<QByteArray> leftovers_;
};

}  // namespace

TEST_F(FilesPaneProgram, APasteTakesFilesFoldersAndLinksOnlyAndTheNextCommandsRun) {
  const QByteArray src = bytes(folder("src")), dst = bytes(folder("dst"));
  ASSERT_EQ(::mkdir(src + "/box", 0755), 0);
  writeBytes(src + "/box/keep.txt", "kept");
  ASSERT_EQ(::mkfifo(src + "/box/pipe", 0644), 0);
  ASSERT_EQ(::mkfifo(src + "/lone.fifo", 0644), 0);
  // A socket in the folder as well.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un at {};
  at.sun_family = AF_UNIX;
  const QByteArray sockPath = src + "/box/sock";
  ASSERT_LT(size_t(sockPath.size()), sizeof at.sun_path);
  std::memcpy(at.sun_path, sockPath.constData(), size_t(sockPath.size()));
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  writeBytes(src + "/note.txt", "note");
  ASSERT_EQ(::symlink("note.txt", src + "/note-link"), 0);
  QXZipArchiveWindow* w = openWithPane(dst);
  ASSERT_NE(w, nullptr);

  putOnClipboard({src + "/box", src + "/lone.fifo", "/dev/zero", src + "/note.txt", src + "/note-link"});
  prompter.expectAlert("4 items were not pasted.", "OK");
  press(w, "pasteItem");
  const bool ended = QTest::qWaitFor([&] { return !pane(w)->itemActionRunning(); }, 20000);
  if (!ended) {
    // A reader stuck in the pipe's open: a writer lets it go, so that the test can end.
    for (const QByteArray& fifo : {src + "/box/pipe", src + "/lone.fifo"}) ::close(::open(fifo.constData(), O_WRONLY | O_NONBLOCK));
  }
  ASSERT_TRUE(ended) << "the paste never ended";
  ::close(sock);
  settle(w);
  EXPECT_EQ(readBytes(dst + "/box/keep.txt"), "kept");
  EXPECT_EQ(readBytes(dst + "/note.txt"), "note");
  EXPECT_TRUE(isLink(dst + "/note-link"));
  for (const char* none : {"/box/pipe", "/box/sock", "/lone.fifo", "/zero"}) EXPECT_FALSE(present(dst + none)) << none;
  const QString log = promptLog();
  for (const QString& named : {QString(src + "/box/pipe"), QString(src + "/box/sock"), QString(src + "/lone.fifo"),
                               QString("/dev/zero")})
    EXPECT_TRUE(log.contains(named)) << named.toStdString() << "\n" << log.toStdString();

  // The pane's commands go on: a second paste asks with the paste's own words, and a move to the Trash
  // right behind it runs once it has ended.
  putOnClipboard({src + "/note.txt"});
  QString detail;
  prompter.expect({"dialog", "ReplaceFileWindow", "1", [&](QDialog* d) {
                     for (QLabel* l : d->findChildren<QLabel*>()) detail += l->text();
                   }});
  press(w, "pasteItem");
  pane(w)->selectNodes({row(w, "note.txt")});
  EXPECT_EQ(pane(w)->selectionBarSelectionText(), "1 file selected");
  press(w, "presentPanelToDeleteFilesInExpandedMode");
  settle(w);
  EXPECT_TRUE(detail.contains("replace it with the one you're pasting?")) << detail.toStdString();
  EXPECT_FALSE(present(dst + "/note.txt"));
  EXPECT_EQ(readBytes(trashFiles() + "/note.txt"), "note");
  qvtest::SaveScreens(w, "files-pane-after-paste");
}

TEST_F(FilesPaneProgram, NamesThatAreNotTextAreTrashedAndRenamedByTheirBytes) {
  const QByteArray dir = bytes(folder("names"));
  leaveToRemove(dir);
  leaveToRemove(trashFiles());
  leaveToRemove(qgetenv("XDG_DATA_HOME") + "/Trash/info");
  const QByteArray invalid = "bad\xff.txt", replacement = "bad\xef\xbf\xbd.txt", odd = "odd\xfe.txt";
  writeBytes(dir + "/" + invalid, "the ff file");
  writeBytes(dir + "/" + replacement, "the fffd file");
  writeBytes(dir + "/" + odd, "the fe file");
  QXZipArchiveWindow* w = openWithPane(dir);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(pane(w)->arrayModel()->topNodes().size(), 3);
  const NodePtr ff = row(w, invalid), fffd = row(w, replacement);
  ASSERT_TRUE(ff && fffd);
  EXPECT_EQ(ff->name(), fffd->name());  // shown alike
  EXPECT_NE(ff, fffd);

  pane(w)->selectNodes({ff});
  press(w, "presentPanelToDeleteFilesInExpandedMode");
  settle(w);
  EXPECT_FALSE(present(dir + "/" + invalid));
  EXPECT_EQ(readBytes(dir + "/" + replacement), "the fffd file");
  EXPECT_EQ(readBytes(trashFiles() + "/" + invalid), "the ff file");
  EXPECT_TRUE(readBytes(qgetenv("XDG_DATA_HOME") + "/Trash/info/" + invalid + ".trashinfo").contains("bad%FF.txt"));

  // A rename keeps the bytes of the extension and moves that very file.
  const NodePtr fe = row(w, odd);
  ASSERT_TRUE(fe);
  pane(w)->selectNodes({fe});
  prompter.expect({"dialog", "renameSheet", "accept",
                   [](QDialog* d) { d->findChild<QLineEdit*>("renameNameField")->setText("plain"); }});
  press(w, "presentPanelToRenameFilesInExpandedMode");
  ASSERT_TRUE(QTest::qWaitFor([&] { return present(dir + "/plain.txt"); }, 10000));
  EXPECT_EQ(readBytes(dir + "/plain.txt"), "the fe file");
  EXPECT_FALSE(present(dir + "/" + odd));
  EXPECT_EQ(readBytes(dir + "/" + replacement), "the fffd file");

  // Adding goes on by text: the name is refused, and the archive keeps what it had.
  const QByteArray fd = "new\xfd.txt";
  writeBytes(dir + "/" + fd, "the fd file");
  pane(w)->loadFileWithUrl(LocalFileUrl::fromLocalPath(dir));
  settle(w);
  ASSERT_TRUE(row(w, fd));
  pane(w)->selectNodes({row(w, fd)});
  prompter.expectAlert("is not valid text.", "OK");
  press(w, "addToZipFromLocal");
  settle(w);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy(); }, 20000));
  EXPECT_EQ(membersOf(w->archiveViewController()->zipArchive()->filePath()), QStringList{"a.txt"});
  qvtest::SaveScreens(w, "files-pane-names-not-text");
}

TEST_F(FilesPaneProgram, APasteOfAFolderIntoItsOwnChildThroughALinkedFolderIsRefused) {
  const QByteArray proj = bytes(folder("proj")), elsewhere = bytes(folder("elsewhere"));
  ASSERT_EQ(::mkdir(proj + "/sub", 0755), 0);
  writeBytes(proj + "/sub/in.txt", "in");
  // The linked folder's path names no parent of it: only its real parents show where it lies.
  ASSERT_EQ(::symlink(proj + "/sub", elsewhere + "/alias"), 0);
  QXZipArchiveWindow* w = openWithPane(elsewhere + "/alias");
  ASSERT_NE(w, nullptr);
  putOnClipboard({proj});
  prompter.expectAlert("The item \"proj\" can't be pasted into itself.", "OK");
  press(w, "pasteItem");
  settle(w);
  EXPECT_FALSE(present(proj + "/sub/proj"));
  EXPECT_EQ(QDir(QString(proj + "/sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"in.txt"});
}

TEST_F(FilesPaneProgram, TheTrashMakesItsFoldersTakesLinksThemselvesAndSaysWhyItFailed) {
  // No data folder yet, and the program's working folder elsewhere.
  const QByteArray data = bytes(qvtest::TestRoot() + "/fresh/data");
  const QByteArray before = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data);
  const QString work = folder("work");
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(work);
  const QByteArray dir = bytes(folder("links"));
  writeBytes(dir + "/plain.txt", "plain");
  ASSERT_EQ(::symlink("missing-target", dir + "/dangling"), 0);
  ASSERT_EQ(::symlink("loop-b", dir + "/loop-a"), 0);
  ASSERT_EQ(::symlink("loop-a", dir + "/loop-b"), 0);
  QXZipArchiveWindow* w = openWithPane(dir);
  ASSERT_NE(w, nullptr);
  pane(w)->selectNodes(pane(w)->arrayModel()->topNodes());
  ASSERT_EQ(pane(w)->selectedObjects().size(), 4);
  press(w, "presentPanelToDeleteFilesInExpandedMode");
  settle(w);
  EXPECT_TRUE(QDir(QString(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
  const QByteArray trash = data + "/Trash";
  EXPECT_EQ(readBytes(trash + "/files/plain.txt"), "plain");
  for (const char* link : {"/files/dangling", "/files/loop-a", "/files/loop-b"}) EXPECT_TRUE(isLink(trash + link)) << link;
  EXPECT_TRUE(readBytes(trash + "/info/dangling.trashinfo").contains("Path=" + dir + "/dangling"));
  for (const QByteArray& made : {data, trash, trash + "/files", trash + "/info"}) EXPECT_EQ(modeOf(made), 0700u) << made.constData();
  EXPECT_TRUE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

  // A Trash that cannot take the item, and a name the file system refuses: the system's reasons show.
  ASSERT_TRUE(ItemFileOps::removeTree(trash));
  writeBytes(trash, "no folder");
  writeBytes(dir + "/again.txt", "again");
  pane(w)->loadFileWithUrl(LocalFileUrl::fromLocalPath(dir));
  settle(w);
  pane(w)->selectNodes({row(w, "again.txt")});
  prompter.expectAlert("Delete Fail", "OK");
  press(w, "presentPanelToDeleteFilesInExpandedMode");
  settle(w);
  EXPECT_TRUE(present(dir + "/again.txt"));
  EXPECT_TRUE(promptLog().contains("Delete Fail | Not a directory")) << promptLog().toStdString();
  const QString tooLong(300, 'x');
  prompter.expect({"dialog", "renameSheet", "accept",
                   [&](QDialog* d) { d->findChild<QLineEdit*>("renameNameField")->setText(tooLong); }});
  prompter.expectAlert("Rename Fail", "OK");
  press(w, "presentPanelToRenameFilesInExpandedMode");
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  EXPECT_TRUE(promptLog().contains("Rename Fail | File name too long")) << promptLog().toStdString();
  EXPECT_TRUE(present(dir + "/again.txt"));
  QDir::setCurrent(cwd);
  qputenv("XDG_DATA_HOME", before);
}

TEST_F(FilesPaneProgram, ARenamedFolderMovesItsShownChildren) {
  const QByteArray dir = bytes(folder("tree"));
  ASSERT_EQ(::mkdir(dir + "/proj", 0755), 0);
  ASSERT_EQ(::mkdir(dir + "/proj/deep", 0755), 0);
  writeBytes(dir + "/proj/a.txt", QByteArray(2000, 'a'));
  writeBytes(dir + "/proj/deep/b.txt", QByteArray(3000, 'b'));
  QXZipArchiveWindow* w = openWithPane(dir);
  ASSERT_NE(w, nullptr);
  QXFileExpandedViewController* p = pane(w);
  auto root = std::dynamic_pointer_cast<QXRootNodeFolder>(p->rootFolder());
  ASSERT_TRUE(root);
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->hasGathered(); }, 10000));
  p->viewList();
  auto* list = qobject_cast<QTreeView*>(paneView(w)->view(1));
  ASSERT_NE(list, nullptr);
  FolderTreeModel* model = p->treeModel();
  const NodePtr proj = row(w, "proj");
  ASSERT_TRUE(proj);
  // proj and proj/deep expanded, as the user opens them.
  const auto expand = [&](const NodePtr& node) {
    const QModelIndex at = model->indexOfNode(node.get());
    ASSERT_TRUE(at.isValid());
    list->expand(at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(at) > 0 && !model->isLoading(); }, 10000));
  };
  expand(proj);
  const auto childNamed = [&](const NodePtr& folderNode, const QString& name) -> NodePtr {
    const QModelIndex at = model->indexOfNode(folderNode.get());
    for (int r = 0; r < model->rowCount(at); ++r)
      if (NodePtr n = model->nodeAt(model->index(r, 0, at)); n && n->name() == name) return n;
    return {};
  };
  const NodePtr deep = childNamed(proj, "deep");
  ASSERT_TRUE(deep);
  expand(deep);
  const NodePtr a = childNamed(proj, "a.txt"), b = childNamed(deep, "b.txt");
  ASSERT_TRUE(a && b);

  p->selectNodes({proj});
  prompter.expect({"dialog", "renameSheet", "accept",
                   [](QDialog* d) { d->findChild<QLineEdit*>("renameNameField")->setText("proj2"); }});
  press(w, "presentPanelToRenameFilesInExpandedMode");
  ASSERT_TRUE(QTest::qWaitFor([&] { return present(dir + "/proj2"); }, 10000));
  settle(w);
  // The shown rows are the files at their new places: their dates and sizes are there.
  EXPECT_EQ(a->localPath(), dir + "/proj2/a.txt");
  EXPECT_EQ(b->localPath(), dir + "/proj2/deep/b.txt");
  EXPECT_TRUE(a->modificationDate().isValid());
  EXPECT_EQ(a->size(), 2000);
  EXPECT_EQ(b->size(), 3000);
  EXPECT_NE(model->data(model->indexOfNode(a.get()).siblingAtColumn(2), Qt::DisplayRole).toString(), "--");
  QStringList flat;
  for (const NodePtr& n : root->subFilesOfChildren()) flat << QString(n->localPath().mid(dir.size() + 1));
  flat.sort();
  EXPECT_EQ(flat, QStringList({"proj2/a.txt", "proj2/deep/b.txt"}));
  // And the row's commands reach the file.
  p->selectNodes({b});
  press(w, "presentPanelToDeleteFilesInExpandedMode");
  settle(w);
  EXPECT_FALSE(present(dir + "/proj2/deep/b.txt"));
  EXPECT_EQ(readBytes(trashFiles() + "/b.txt"), QByteArray(3000, 'b'));
  qvtest::SaveScreens(w, "files-pane-renamed-folder");
}

namespace {
// Whether a process this one started has ended without being waited for.
bool hasZombieChild() {
  const QString self = QString::number(::getpid());
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString line = QString::fromUtf8(stat.readAll());
    // pid (comm) state ppid ...: the name may hold spaces, so the fields after the last ")".
    const QStringList fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self) return true;
  }
  return false;
}
}  // namespace

TEST_F(FilesPaneProgram, ATerminalProgramOpensInTheTerminalEmulatorAndLeavesNoZombie) {
  const QString bin = folder("bin");
  const QString record = qvtest::TestRoot() + "/terminal-args";
  {
    QFile terminal(bin + "/x-terminal-emulator");
    ASSERT_TRUE(terminal.open(QIODevice::WriteOnly));
    terminal.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n").arg(record).toUtf8());
  }
  ::chmod(QFile::encodeName(bin + "/x-terminal-emulator").constData(), 0755);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin) + ":" + path);
  const QString entry = QString(qgetenv("XDG_DATA_HOME")) + "/applications/qvtest-editor.desktop";
  QDir().mkpath(QFileInfo(entry).path());
  {
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/cat %f\nTerminal=true\nMimeType=text/plain;\n");
  }
  ASSERT_TRUE(DesktopApplications::setDefaultApplicationForMimeType("text/plain", "qvtest-editor.desktop"));
  const QByteArray dir = bytes(folder("texts"));
  writeBytes(dir + "/notes.txt", "notes");
  QXZipArchiveWindow* w = openWithPane(dir);
  ASSERT_NE(w, nullptr);
  pane(w)->selectNodes({row(w, "notes.txt")});
  press(w, "openSelectionInExpanded");
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
  QFile args(record);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts),
            QStringList({"-e", "/bin/cat", QString(dir + "/notes.txt")}));
  // The terminal has ended and was waited for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !hasZombieChild(); }, 5000));
  qputenv("PATH", path);
}

TEST_F(FilesPaneProgram, AnAddKeepsAFoldersFilesBesideAPipeAndNamesThePipe) {
  const QByteArray dir = bytes(folder("toadd"));
  ASSERT_EQ(::mkdir(dir + "/box", 0755), 0);
  writeBytes(dir + "/box/keep.txt", "kept");
  ASSERT_EQ(::mkfifo(dir + "/box/pipe", 0644), 0);
  QXZipArchiveWindow* w = openWithPane(dir);
  ASSERT_NE(w, nullptr);
  pane(w)->selectNodes({row(w, "box")});
  prompter.expectAlert("Some files could not be added - They were left out.", "OK");
  prompter.expect({"dialog", "QXAddCompleteController", "accept", {}});
  press(w, "addToZipFromLocal");
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0 && !app->controller().isBusy(); }, 20000));
  EXPECT_TRUE(promptLog().contains(QString(dir + "/box/pipe"))) << promptLog().toStdString();
  EXPECT_EQ(membersOf(w->archiveViewController()->zipArchive()->filePath()), QStringList({"a.txt", "box/", "box/keep.txt"}));
}

TEST_F(FilesPaneProgram, ARowWhoseFileWentIsRemovedAsARow) {
  // Assistive tools follow removed rows; a layout change that let the row go left a screen reader's
  // query with the index of a freed row, and the program crashed.
  const QByteArray dir = bytes(folder("read"));
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) writeBytes(dir + "/" + name, name);
  QXZipArchiveWindow* w = openWithPane(dir);
  ASSERT_NE(w, nullptr);
  const struct {
    int viewType;
    QList<QByteArray> names;
    int rowsLeft;
  } cases[] = {{0, {"a.txt"}, 3}, {1, {"b.txt", "d.txt"}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewType);
    c.viewType == 0 ? pane(w)->viewIcons() : pane(w)->viewList();
    settle(w);
    QAbstractItemModel* model = c.viewType == 0 ? static_cast<QAbstractItemModel*>(pane(w)->arrayModel()) : pane(w)->treeModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    NodeList going;
    for (const QByteArray& name : c.names) going << row(w, name);
    pane(w)->selectNodes(going);
    press(w, "presentPanelToDeleteFilesInExpandedMode");
    settle(w);
    for (const QByteArray& name : c.names) EXPECT_FALSE(present(dir + "/" + name)) << name.constData();
    EXPECT_EQ(removed.size(), c.names.size());  // b and d: two runs
    EXPECT_EQ(model->rowCount(), c.rowsLeft);
  }
}

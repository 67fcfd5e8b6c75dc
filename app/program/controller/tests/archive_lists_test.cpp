// The drop window's lists of archives: the names' colours, the folder link revealing the archive
// through a file manager on a private bus, a cloud archive naming its service without a link, the
// selection's colours, and an open archive document held by its item until the document goes; a
// screen of a list with a selected item.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusConnection>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include "base/shell/QXDocumentArrayToEditableArchivePathArray.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/QXZipArchive.h"
#include "program/controller/QXDetailZipIconViewController.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeFileManager.h"

using namespace quova;

namespace {

using Part = QXDetailZipIconViewController::ColoredPart;

// Only the url is filled in, so a test that wants a cloud entry sets isCloudEntry and
// cloudServiceName itself. The path is merely converted, so the file need not exist.
QXDetailZipIconViewItem itemFor(const QString& path) {
  QXDetailZipIconViewItem i;
  i.url = QUrl::fromLocalFile(path);
  return i;
}

}  // namespace

TEST(ArchiveLists, NamesShowTheirExtensionInGrey) {
  struct Case {
    QString name;
    QStringList parts;
    bool greyExtension;
  };
  // The split falls at the last dot and the dot goes with the extension: "a.b.lha" gives "a.b" and
  // ".lha". A name without a dot stays in one part.
  const Case cases[] = {
      {"report.zip", {"report", ".zip"}, true},
      {"a.b.lha", {"a.b", ".lha"}, true},
      {"README", {"README"}, false},
  };
  for (const Case& c : cases) {
    const QList<Part> parts = QXDetailZipIconViewController::fileNameColoredString(c.name, false);
    QStringList texts;
    for (const Part& p : parts) texts << p.text;
    EXPECT_EQ(texts, c.parts) << c.name.toStdString();
    EXPECT_EQ(parts[0].color, QColor(Qt::black));
    // "README" yields one part, so index 1 is read only for names with an extension.
    if (c.greyExtension) {
      EXPECT_EQ(parts[1].color, QColor(128, 128, 128));
    }
    // Selected: white throughout.
    const QList<Part> selected = QXDetailZipIconViewController::fileNameColoredString(c.name, true);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].color, QColor(Qt::white));
  }
}

TEST(ArchiveLists, SelectionRecoloursTheItemButNotAnEmptyOne) {
  // With no represented object, setSelected(true) leaves the view unselected.
  QXDetailZipIconViewController empty;
  empty.setSelected(true);
  EXPECT_FALSE(empty.isSelected());

  QXDetailZipIconViewController view;
  view.setRepresentedObject(itemFor(qvtest::TestRoot() + "/My Files/report.zip"));
  EXPECT_EQ(view.inTextColor(), QXDetailZipIconViewController::lightGrey());
  // The name's colours are written into the label's text as hex, so the grey of 128, 128, 128
  // appears there as #808080.
  EXPECT_TRUE(view.name()->text().contains("#808080"));
  view.setSelected(true);
  EXPECT_EQ(view.inTextColor(), QColor(184, 200, 241));
  EXPECT_EQ(view.linkColor(), QColor(184, 200, 241));
  EXPECT_TRUE(view.name()->text().contains("#ffffff"));
  EXPECT_FALSE(view.name()->text().contains("#808080"));
  // Deselecting must bring back both the link's grey and the extension's, which the selection had
  // replaced.
  view.setSelected(false);
  EXPECT_EQ(view.linkColor(), QXDetailZipIconViewController::lightGrey());
  EXPECT_TRUE(view.name()->text().contains("#808080"));
}

TEST(ArchiveLists, ACloudArchiveNamesItsServiceWithoutALink) {
  // The path has a parent folder that could be linked, so the empty link below comes from the
  // cloud fields and not from a lack of folder.
  auto item = itemFor("/tmp/x/PickerDownloadAndUploadSubFolder/a/1/Dropbox/shared.zip");
  item.isCloudEntry = true;
  item.cloudServiceName = "Dropbox";
  QXDetailZipIconViewController view;
  view.setRepresentedObject(item);
  EXPECT_TRUE(view.pathLink().isEmpty());
  EXPECT_TRUE(view.pathText()->text().contains("Dropbox"));
  EXPECT_FALSE(view.pathText()->text().contains("<a "));
}

TEST(ArchiveLists, AnOpenArchiveIsHeldByItsItemUntilItGoesAndACloudOneNamesItsService) {
  const QString root = qvtest::TestRoot();
  // The members are zipped from inside the root so that they are stored under bare names. The &&
  // chain makes a failure of any step give a non-zero status.
  ASSERT_EQ(std::system(("cd '" + root + "' && echo x > m.txt && zip -q open.zip m.txt && zip -q cloud.zip m.txt").toUtf8().constData()), 0);
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = (root + "/account").toStdString();
  o.accountIdentifier = "acct";
  std::shared_ptr<Stratoline::CloudService> service = Stratoline::LocalFolderService::create(o);
  // The same service object goes into the dictionary and, below, into the cloud archive, because
  // the name is looked up by the object's address.
  QXSingletonCloudServiceDictionary::getInstance().setCloudService("Dropbox", service);
  auto* open = new QXZipArchive;
  open->setFilePath(root + "/open.zip");
  auto* cloud = new QXZipArchive;
  cloud->setFilePath(root + "/cloud.zip");
  cloud->isCloudFile = true;
  cloud->setRelatedCloudService(service);
  // Reverse lookup from a service's address to the name it is registered under; an unregistered
  // service gives an empty string.
  const QXDocumentArrayToEditableArchivePathArray transformer([](const void* s) {
    for (auto [name, svc] : QXSingletonCloudServiceDictionary::getInstance().cloudServiceDictionary().asKeyValueRange())
      if (svc.get() == s) return name;
    return QString();
  });
  const auto items = transformer.transform(QVariantList{QVariant::fromValue<QObject*>(open), QVariant::fromValue<QObject*>(cloud)});
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2);
  EXPECT_EQ((*items)[0].archive.data(), open);
  EXPECT_FALSE((*items)[0].isCloudEntry);
  EXPECT_TRUE((*items)[1].isCloudEntry);
  EXPECT_EQ((*items)[1].cloudServiceName, "Dropbox");
  // A copy, taken so that the item can be examined after its document is deleted: its archive
  // pointer turns null while its url keeps its value.
  const QXDetailZipIconViewItem kept = (*items)[0];
  delete open;
  EXPECT_TRUE(kept.archive.isNull());
  EXPECT_EQ(kept.url.toLocalFile(), root + "/open.zip");  // the item itself stays valid
  delete cloud;
  // The dictionary is shared by the whole process, so the "Dropbox" entry would otherwise remain
  // for later tests.
  QXSingletonCloudServiceDictionary::getInstance().reset();
}

TEST(ArchiveLists, TheFolderLinkRevealsTheArchiveInTheFileManager) {
  if (std::system("command -v dbus-daemon >/dev/null") != 0) GTEST_SKIP() << "dbus-daemon missing";
  QProcess daemon;
  // With --fork the started process exits once the daemon runs in the background, which is why
  // waitForFinished returns. Address and pid are printed to standard output, one per line, and the
  // pid is needed later because QProcess no longer controls the forked daemon.
  daemon.start("dbus-daemon", {"--session", "--fork", "--print-address=1", "--print-pid=1"});
  ASSERT_TRUE(daemon.waitForFinished(10000));
  const QStringList out = QString::fromUtf8(daemon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(out.size(), 2);
  const int pid = out[1].toInt();
  {
    QDBusConnection server = QDBusConnection::connectToBus(out[0], "server");
    FakeFileManager fm;
    // The object is registered before the service name, so a caller that finds the name also finds
    // the object.
    ASSERT_TRUE(server.registerObject("/org/freedesktop/FileManager1", &fm, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));
    const QString archive = qvtest::TestRoot() + "/My Files/report.zip";
    QXDetailZipIconViewController view;
    // A second connection to the private bus, so the reveal request reaches the fake and not the
    // desktop's own file manager.
    view.setBus(QDBusConnection::connectToBus(out[0], "client"));
    view.setRepresentedObject(itemFor(archive));
    EXPECT_TRUE(view.pathText()->text().contains(">My Files</a>"));
    EXPECT_TRUE(view.pathLink().endsWith("My%20Files"));
    // Emitting the label's signal stands for a click on the link.
    emit view.pathText()->linkActivated(view.pathLink());
    // The fake lives in this thread, so its slot runs only while the event loop does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fm.shown.isEmpty(); }, 5000));
    ASSERT_EQ(fm.shown.size(), 1);
    // The fake receives a URL; turning it back into a path undoes the %20 and shows that the
    // archive itself, not just its folder, was named.
    EXPECT_EQ(QUrl(fm.shown[0]).toLocalFile(), archive);
  }
  // Named connections stay open in Qt after their handles go out of scope, so they are closed by
  // name before the daemon is stopped.
  QDBusConnection::disconnectFromBus("server");
  QDBusConnection::disconnectFromBus("client");
  ::kill(pid, SIGTERM);
}

TEST(ArchiveLists, Screens) {
  QListWidget list;
  list.resize(380, 150);
  for (const QString name : {"report.zip", "a.b.lha", "Quarterly figures.zipx"}) {
    auto* row = new QListWidgetItem(&list);
    auto* view = new QXDetailZipIconViewController(&list);
    view->setRepresentedObject(itemFor(qvtest::TestRoot() + "/My Files/" + name));
    // The list does not size a row from its widget, so the row is given the view's own hint.
    row->setSizeHint(view->sizeHint());
    list.setItemWidget(row, view);
  }
  list.setCurrentRow(1);
  // The view is told of its selection directly, since its colours follow setSelected; row 1 is
  // "a.b.lha".
  qobject_cast<QXDetailZipIconViewController*>(list.itemWidget(list.item(1)))->setSelected(true);
  qvtest::SaveScreens(&list, "drop-window-list-selected");
}


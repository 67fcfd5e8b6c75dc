// A local-folder cloud account in the files pane, through the picker items: the wait indicator over a
// slow listing, entering a folder, the path bar titled by the service, the sign-out alert; renaming,
// removing and share links of its items; their deletion schedule; one PDF of its pictures.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/documents/QXZipArchive.h"
#include "core/filespane/tests/PaneRig.h"
#include "core/sharing/QXImageConvertOperation.h"
#include "program/controller/ProgramWindowHost.h"
#include "program/controller/cloud/PickerItemNode.h"
#include "stratoline/LocalFolderService.h"
#include "ui/deletion/QXScheduleForDeletionConfigWindowController.h"

using namespace quova;
using namespace fptest;

namespace {
// A local-folder account over the folder.
std::shared_ptr<Stratoline::LocalFolderService> localAccount(const QString& folder, const char* identifier) {
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = folder.toStdString();
  o.accountIdentifier = identifier;
  return Stratoline::LocalFolderService::create(o);
}
}  // namespace

TEST(CloudAccountPane, SlowListingFolderAndSignOut) {
  const QString account = makeFolder(root() + "/account");
  makeFile(account + "/Reports/q1.txt", "q1");
  makeFile(account + "/X.TGZ", "not really");
  auto service = localAccount(account, "acct");
  service->setDelay(std::chrono::milliseconds(300), Stratoline::LocalFolderService::Op::List);
  PaneRig rig(0);
  auto rootNode = PickerItemNode::make(PickerItemRef::initWithCloudService(service));
  rig.pane->loadFileWithPickItem(rootNode);
  EXPECT_TRUE(rig.pane->waitIndicatorVisible());
  ASSERT_TRUE(waitFor([&] { return !rig.pane->waitIndicatorVisible(); }));
  ASSERT_TRUE(waitFor([&] { return rig.pane->arrayModel()->rowCount() == 2; })) << rootNode->listingError().toStdString();
  EXPECT_EQ(rig.pane->expandedBarController()->activeNodeName(), "LocalFolder");
  auto tgz = rig.child("X.TGZ");
  ASSERT_TRUE(tgz);
  EXPECT_TRUE(rig.pane->nodeCountsAsArchive(tgz));
  rig.pane->navigateToObject(rig.child("Reports"));
  ASSERT_TRUE(waitFor([&] { return rig.pane->arrayModel()->rowCount() == 1; }));
  EXPECT_EQ(rig.pane->expandedBarController()->activeNodeName(), "Reports");
  EXPECT_FALSE(rig.pane->expandedBarController()->pathBarHidden());

  ScriptedPrompter prompter;
  Prompter::setShared(&prompter);
  prompter.expectAlert("Alert", "OK");
  service->setSignedIn(false);
  rig.pane->gotoParentFolder();
  ASSERT_TRUE(waitFor([&] { return rig.count("sourceListMode") == 1; }));
  EXPECT_TRUE(prompter.failures().isEmpty());
  Prompter::setShared(nullptr);
}

namespace {

std::shared_ptr<PickerItemNode> childNamed(const std::shared_ptr<PickerItemNode>& folder, const QString& name) {
  for (const NodePtr& n : folder->children().value_or(NodeList{}))
    if (n->name() == name) return std::static_pointer_cast<PickerItemNode>(n);
  return {};
}

QStringList childNames(const std::shared_ptr<PickerItemNode>& folder) {
  QStringList out;
  for (const NodePtr& n : folder->children().value_or(NodeList{})) out << n->name();
  out.sort();
  return out;
}

}  // namespace

// Renaming, removing and share links of the items of a local-folder account: the folder lists again after
// each change; a name taken in the folder fails with 2001 before the service is asked; a refusal of the
// service comes back with its code; a link is loaded once, and a refused one for an unverified e-mail
// address answers the text the copy command shows.
TEST(CloudAccountPane, ItemsRenameRemoveAndShareTheirLinks) {
  const QString account = makeFolder(root() + "/renames");
  makeFile(account + "/a.txt", "a");
  makeFile(account + "/b.txt", "b");
  makeFile(account + "/Docs/c.txt", "c");
  auto service = localAccount(account, "acct");
  auto rootNode = PickerItemNode::make(PickerItemRef::initWithCloudService(service));
  rootNode->children();
  ASSERT_TRUE(waitFor([&] { return childNames(rootNode).size() == 3; })) << rootNode->listingError().toStdString();

  struct Answer {
    bool got = false;
    long code = -1;
    QString text;
  };
  auto run = [](auto call) {
    Answer a;
    call([&a](long code, QString text) {
      a = {true, code, text};
    });
    EXPECT_TRUE(waitFor([&] { return a.got; }));
    return a;
  };

  Answer taken = run([&](auto done) { childNamed(rootNode, "a.txt")->rename("b.txt", done); });
  EXPECT_EQ(taken.code, PickerItemNode::kNameTaken);
  EXPECT_TRUE(QFile::exists(account + "/a.txt"));

  Answer renamed = run([&](auto done) { childNamed(rootNode, "a.txt")->rename("x/y.txt", done); });
  EXPECT_EQ(renamed.code, 0) << renamed.text.toStdString();
  EXPECT_EQ(childNames(rootNode), (QStringList{"Docs", "b.txt", "x-y.txt"}));
  EXPECT_TRUE(QFile::exists(account + "/x-y.txt"));

  service->failNext(Stratoline::LocalFolderService::Op::Delete, Stratoline::kCSErrorTooManyRequests);
  Answer refused = run([&](auto done) { childNamed(rootNode, "b.txt")->remove(done); });
  EXPECT_EQ(refused.code, Stratoline::kCSErrorTooManyRequests);
  EXPECT_FALSE(refused.text.isEmpty());
  EXPECT_TRUE(QFile::exists(account + "/b.txt"));

  Answer removed = run([&](auto done) { childNamed(rootNode, "Docs")->remove(done); });
  EXPECT_EQ(removed.code, 0) << removed.text.toStdString();
  EXPECT_EQ(childNames(rootNode), (QStringList{"b.txt", "x-y.txt"}));
  EXPECT_FALSE(QDir(account + "/Docs").exists());

  auto linkOf = [](const std::shared_ptr<PickerItemNode>& n) {
    std::optional<QString> link;
    n->getLink([&link](QString l) { link = l; });
    EXPECT_TRUE(waitFor([&] { return link.has_value(); }));
    return link.value_or(QString());
  };
  auto b = childNamed(rootNode, "b.txt");
  service->failNext(Stratoline::LocalFolderService::Op::ShareLink, Stratoline::kCSErrorEmailNotVerified);
  EXPECT_EQ(linkOf(b), "kCopyLinkToPasteboardEmailNotVerified");
  const QString link = linkOf(b);
  EXPECT_FALSE(link.isEmpty());
  // Kept: the service is not asked again (a refusal it would give now is not seen).
  service->failNext(Stratoline::LocalFolderService::Op::ShareLink, Stratoline::kCSErrorTooManyRequests);
  EXPECT_EQ(linkOf(b), link);
  EXPECT_EQ(linkOf(rootNode), "");
}

// The deletion schedule of a cloud item: the menu offers it for items of the account (not when a
// folder above it is scheduled); the dialog files it under the account's service, e-mail address and
// path with the entry's ids; the pane's delete of the item takes it out again.
TEST(CloudAccountPane, ItemsGoToTheDeletionScheduleAndLeaveItWhenDeleted) {
  const QString account = makeFolder(root() + "/scheduled");
  makeFile(account + "/Reports/q3.zip", "q3");
  makeFile(account + "/Reports/q4.zip", "q4");
  auto service = localAccount(account, "acct-s");
  // A local folder is no cloud of its own: it goes by the cloud its account is registered under.
  QXSingletonCloudServiceDictionary::getInstance().addCloudAccountIdentifier("acct-s", "Dropbox", "e@x.org");
  ScriptedPrompter prompter;
  prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
  Prompter::setShared(&prompter);
  {
    PaneRig rig(1);
    ProgramWindowHost services(nullptr);
    rig.pane->host().showDeletionScheduleDialog = [&](const QList<DeletionNode>& nodes) { services.showDeletionScheduleDialog(nodes); };
    auto rootNode = PickerItemNode::make(PickerItemRef::initWithCloudService(service));
    rig.pane->loadFileWithPickItem(rootNode);
    ASSERT_TRUE(waitFor([&] { return rig.child("Reports") != nullptr; })) << rootNode->listingError().toStdString();
    rig.pane->navigateToObject(rig.child("Reports"));
    ASSERT_TRUE(waitFor([&] { return rig.child("q3.zip") != nullptr && rig.child("q4.zip") != nullptr; }));
    const NodePtr q3 = rig.child("q3.zip");
    const QString full = "Dropbox(e@x.org)/Reports/q3.zip";

    // Several items are offered together as well.
    rig.pane->selectNodes({q3, rig.child("q4.zip")});
    EXPECT_TRUE(rig.pane->validateMenuItem("presentPaneltoConfigScheduleDeletion").enabled);
    EXPECT_EQ(rig.pane->validateMenuItem("presentPaneltoConfigScheduleDeletion").title, "Add to the Deletion Schedule");
    rig.pane->selectNodes({q3});
    auto state = rig.pane->validateMenuItem("presentPaneltoConfigScheduleDeletion");
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.title, "Add to the Deletion Schedule");
    prompter.expect({"dialog", "QXScheduleForDeletionConfigWindowController", "accept", [](QDialog* d) {
                       static_cast<QXScheduleForDeletionConfigWindowController*>(d)->addAction();
                     }});
    rig.pane->presentPaneltoConfigScheduleDeletion();
    const auto item = QXScheduleForDeletionHelper::findScheduledItemWithFullPath(full);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->entryId, q3->cloudEntryId());
    EXPECT_EQ(item->parentId, rig.child("q3.zip")->parentNode()->cloudEntryId());
    EXPECT_EQ(item->cloudName, "Dropbox");
    EXPECT_EQ(item->cloudIdentifier, "acct-s");
    EXPECT_EQ(rig.pane->validateMenuItem("presentPaneltoConfigScheduleDeletion").title, "Change the Deletion Schedule");

    // Below a scheduled folder nothing more is offered.
    QXScheduleForDeletionHelper::addDeletionScheduledForNode(rig.child("q3.zip")->parentNode()->deletionNode(),
                                                             QDateTime::currentDateTime().addDays(3));
    rig.pane->selectNodes({rig.child("q4.zip")});
    EXPECT_FALSE(rig.pane->validateMenuItem("presentPaneltoConfigScheduleDeletion").enabled);
    rig.pane->selectNodes({rig.child("q4.zip"), q3});
    EXPECT_FALSE(rig.pane->validateMenuItem("presentPaneltoConfigScheduleDeletion").enabled);
    QXScheduleForDeletionHelper::deleteDeletionScheduledForFullPath("Dropbox(e@x.org)/Reports");

    rig.pane->selectNodes({q3});
    prompter.expectAlert("Delete \"q3.zip\"?", "Delete");
    rig.pane->presentPanelToDeleteFilesInExpandedMode();
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(account + "/Reports/q3.zip"); }));
    EXPECT_TRUE(waitFor([&] { return !QXScheduleForDeletionHelper::hasDeletionScheduledForPath(full); }));
  }
  EXPECT_EQ(prompter.remaining(), 0u);
  Prompter::setShared(nullptr);
}

// One PDF of cloud pictures: downloaded, combined in the selection's order and uploaded into their
// folder, which then lists it; a download that fails uploads nothing.
TEST(CloudAccountPane, PicturesCombineIntoOnePdfInTheirFolder) {
  const QString account = makeFolder(root() + "/pictures");
  ASSERT_TRUE(makeTwoPictures(account + "/Scans/a.png", account + "/Scans/b.png"));
  auto service = localAccount(account, "acct-p");
  ScriptedPrompter prompter;
  prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
  Prompter::setShared(&prompter);
  {
    QXZipArchive doc;
    ProgramWindowHost services(&doc);
    PaneRig rig(0);
    rig.pane->host().supportConvertToPdf = [](const QStringList& paths) { return QXImageConvertOperation::supportConvertToPdfWithFiles(paths); };
    rig.pane->host().combineCloudItemsToPdf = [&](const NodeList& items, const NodePtr& folder) {
      services.combineCloudItemsToPdf(items, folder);
    };
    rig.pane->loadFileWithPickItem(PickerItemNode::make(PickerItemRef::initWithCloudService(service)));
    ASSERT_TRUE(waitFor([&] { return rig.child("Scans") != nullptr; }));
    rig.pane->navigateToObject(rig.child("Scans"));
    ASSERT_TRUE(waitFor([&] { return rig.child("a.png") != nullptr && rig.child("b.png") != nullptr; }));
    rig.pane->selectNodes({rig.child("a.png"), rig.child("b.png")});
    ASSERT_TRUE(rig.pane->validateMenuItem("convertToOnePdf").visible);
    rig.pane->convertToOnePdf();
    ASSERT_TRUE(waitFor([&] { return rig.child("a.pdf") != nullptr; }, 20000));
    if (std::system("command -v pdfinfo >/dev/null") == 0) {
      QProcess info;
      info.start("pdfinfo", {"-f", "1", "-l", "2", account + "/Scans/a.pdf"});
      info.waitForFinished();
      const QString out = QString::fromUtf8(info.readAllStandardOutput());
      EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+2"))) << out.toStdString();
      EXPECT_TRUE(out.simplified().contains("Page 1 size: 120 x 80 pts")) << out.toStdString();
      EXPECT_TRUE(out.simplified().contains("Page 2 size: 60 x 40 pts")) << out.toStdString();
    }

    ASSERT_TRUE(QFile::remove(account + "/Scans/a.pdf"));
    service->failNext(Stratoline::LocalFolderService::Op::Download, Stratoline::kCSErrorOperationFailed);
    rig.pane->selectNodes({rig.child("a.png"), rig.child("b.png")});
    rig.pane->convertToOnePdf();
    QTest::qWait(200);
    doc.operationQueue().waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(account + "/Scans/a.pdf"));
    EXPECT_TRUE(QDir(account + "/Scans").entryList({"*.pdf"}).isEmpty());
  }
  Prompter::setShared(nullptr);
}

// An account's flat list in the files pane fills as its folders list: the walk goes down every level on
// its own, the files come in the order found, and a folder that lists again (after a delete or a rename)
// takes out what its old children had brought.
TEST(CloudAccountPane, TheFlatListFillsAsTheFoldersList) {
  const QString account = makeFolder(root() + "/flat");
  makeFile(account + "/top.txt", "t");
  makeFile(account + "/B/b.txt", "b");
  makeFile(account + "/B/C/c.txt", "c");
  makeFile(account + "/B/C/D/d.txt", "d");
  QDir().mkpath(account + "/Empty");
  auto service = localAccount(account, "flat");
  service->setDelay(std::chrono::milliseconds(20), Stratoline::LocalFolderService::Op::List);
  PaneRig rig(0);
  auto rootNode = PickerItemNode::make(PickerItemRef::initWithCloudService(service));
  rig.pane->loadFileWithPickItem(rootNode);
  EXPECT_EQ(rig.pane->flatModel()->rowCount(), 0);
  const auto flat = [&] {
    QStringList paths;
    for (const NodePtr& n : rig.pane->flatModel()->nodes()) paths << n->cloudPath();
    return paths;
  };
  ASSERT_TRUE(waitFor([&] { return flat().size() == 4; })) << flat().join(", ").toStdString();
  EXPECT_EQ(flat(), (QStringList{"top.txt", "B/b.txt", "B/C/c.txt", "B/C/D/d.txt"}));
  EXPECT_EQ(rootNode->subFilesOfChildren().size(), 4);
  // The columns of a cloud file and folder: size, kind, date.
  const NodePtr b = rig.pane->flatModel()->nodes()[1];
  EXPECT_EQ(b->formattedFileSize(), "1 B");
  EXPECT_EQ(b->size(), 1);
  EXPECT_EQ(b->documentKind(), QMimeDatabase().mimeTypeForName("text/plain").comment());
  EXPECT_TRUE(b->modificationDate().isValid());
  EXPECT_LE(qAbs(b->modificationDate().secsTo(QFileInfo(account + "/B/b.txt").lastModified())), 1);
  EXPECT_EQ(childNamed(rootNode, "B")->formattedFileSize(), "--");
  EXPECT_EQ(childNamed(rootNode, "B")->documentKind(), "Folder");

  bool removed = false;
  childNamed(childNamed(rootNode, "B"), "C")->remove([&](long code, QString) { removed = code == 0; });
  ASSERT_TRUE(waitFor([&] { return removed && flat().size() == 2; })) << flat().join(", ").toStdString();
  EXPECT_EQ(flat(), (QStringList{"top.txt", "B/b.txt"}));

  bool renamed = false;
  childNamed(rootNode, "top.txt")->rename("first.txt", [&](long code, QString) { renamed = code == 0; });
  ASSERT_TRUE(waitFor([&] { return renamed && flat().contains("first.txt") && flat().size() == 2; }))
      << flat().join(", ").toStdString();
  EXPECT_TRUE(flat().contains("B/b.txt"));
  QTest::qWait(100);
  EXPECT_EQ(flat().size(), 2);
}

// A local-folder cloud account in the files pane, through the picker items: the wait indicator over a
// slow listing, entering a folder, the path bar titled by the service, and the sign-out alert.
#include <QDir>

#include "controller/cloud/PickerItemNode.h"
#include "filespane/tests/PaneRig.h"
#include "stratoline/LocalFolderService.h"

using namespace quova;
using namespace fptest;

// Walks a signed-in account through a slow listing, a subfolder and a sign-out. The service lists
// a real folder with an added delay, and the pane reaches it through a picker item node. Each step
// waits for the model's row count or the indicator, because listings arrive through the event
// loop.
TEST(CloudAccountPane, SlowListingFolderAndSignOut) {
  const QString account = makeFolder(root() + "/account");
  makeFile(account + "/Reports/q1.txt", "q1");
  makeFile(account + "/X.TGZ", "not really");
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = account.toStdString();
  o.accountIdentifier = "acct";
  auto service = Stratoline::LocalFolderService::create(o);
  // Long enough for the indicator to be seen, as it is checked before the event loop runs again.
  service->setDelay(std::chrono::milliseconds(300), Stratoline::LocalFolderService::Op::List);
  PaneRig rig(0);
  auto rootNode = PickerItemNode::make(QXPickerItem::initWithCloudService(service));
  rig.pane->loadFileWithPickItem(rootNode);
  EXPECT_TRUE(rig.pane->waitIndicatorVisible());
  ASSERT_TRUE(waitFor([&] { return !rig.pane->waitIndicatorVisible(); }));
  // The two rows are Reports and X.TGZ; q1.txt lies one level down.
  ASSERT_TRUE(waitFor([&] { return rig.pane->arrayModel()->rowCount() == 2; })) << rootNode->listingError().toStdString();
  EXPECT_EQ(rig.pane->expandedBarController()->activeNodeName(), "LocalFolder");
  auto tgz = rig.child("X.TGZ");
  ASSERT_TRUE(tgz);
  // The file holds plain text, so this shows that valid archive content is not required.
  EXPECT_TRUE(rig.pane->nodeCountsAsArchive(tgz));
  rig.pane->navigateToObject(rig.child("Reports"));
  ASSERT_TRUE(waitFor([&] { return rig.pane->arrayModel()->rowCount() == 1; }));
  EXPECT_EQ(rig.pane->expandedBarController()->activeNodeName(), "Reports");
  EXPECT_FALSE(rig.pane->expandedBarController()->pathBarHidden());

  ScriptedPrompter prompter;
  Prompter::setShared(&prompter);
  // Expected before the sign-out, so the alert raised by the next navigation finds its answer.
  prompter.expectAlert("Alert", "OK");
  service->setSignedIn(false);
  rig.pane->gotoParentFolder();
  ASSERT_TRUE(waitFor([&] { return rig.count("sourceListMode") == 1; }));
  EXPECT_TRUE(prompter.failures().isEmpty());
  // The prompter lives on this test's stack, so the shared pointer must be cleared before it goes.
  Prompter::setShared(nullptr);
}

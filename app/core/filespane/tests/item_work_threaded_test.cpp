// A paste and a move to the Trash of many files run on a worker while the main thread goes on: the
// files all arrive (or go), the lists follow once the run ends, and a second action waits for the first
// and runs after it.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>

#include "core/filespane/tests/PaneRig.h"

using namespace quova;
using namespace fptest;

TEST(ItemWork, APasteAndATrashOfManyFilesRunOffTheMainThread) {
  const QString src = makeFolder(root() + "/many-src");
  const QString dst = makeFolder(root() + "/many-dst");
  QList<QUrl> urls;
  for (int i = 0; i < 300; ++i) urls << QUrl::fromLocalFile(makeFile(src + QString("/f%1.txt").arg(i), QByteArray(512, 'a' + i % 26)));
  auto* data = new QMimeData;
  data->setUrls(urls);
  QGuiApplication::clipboard()->setMimeData(data);
  ScriptedPrompter prompter;
  prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
  Prompter::setShared(&prompter);
  PaneRig rig(4);
  rig.load(dst);
  int ends = 0;
  QObject::connect(rig.pane.get(), &QXFileExpandedViewController::itemActionFinished, [&] { ++ends; });
  rig.pane->pasteItem();
  EXPECT_TRUE(rig.pane->itemActionRunning());
  // The second waits for the first; then every file is there, and its Stop ends it at the first.
  prompter.expect({"dialog", "ReplaceFileWindow", "2", {}});
  rig.pane->pasteItem();
  ASSERT_TRUE(waitFor([&] { return !rig.pane->itemActionRunning(); }, 30000));
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_EQ(QDir(dst).entryList(QDir::Files).size(), 300);

  rig.load(src);
  ASSERT_TRUE(waitFor([&] {
    auto r = std::dynamic_pointer_cast<QXRootNodeFolder>(rig.pane->rootFolder());
    return r && r->hasGathered();
  }));
  ASSERT_EQ(rig.pane->flatModel()->rowCount(), 300);
  NodeList all = rig.pane->flatModel()->nodes();
  rig.pane->selectNodes(all);
  all.clear();
  rig.pane->presentPanelToDeleteFilesInExpandedMode();
  ASSERT_TRUE(waitFor([&] { return !rig.pane->itemActionRunning(); }, 30000));
  EXPECT_TRUE(QDir(src).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(rig.pane->flatModel()->rowCount(), 0);
  EXPECT_TRUE(rig.pane->selectedObjects().isEmpty());
  Prompter::setShared(nullptr);
}

// The files pane's touch bar as a model: the items of each type, the share item with and without a
// default share service, Quick Look off in a cloud account, the button table and the scrollers' sizes.
#include "core/filespane/FilesPaneTouchBarModel.h"
#include "core/filespane/tests/PaneRig.h"

using namespace quova;
using namespace fptest;

namespace {
// Reads one role from each row, top to bottom; the default role gives the item names in the order
// the bar shows them.
QStringList rows(FilesPaneTouchBarModel* m, int role = Qt::DisplayRole) {
  QStringList out;
  for (int r = 0; r < m->rowCount(); ++r) out << m->index(r).data(role).toString();
  return out;
}
}  // namespace

TEST(TouchBar, EachTypeHasItsItems) {
  struct Case {
    int type;
    bool defaultShare;
    QStringList items;
  };
  // Only the last item of type 1 depends on the default share service. Type 7 stands for a type
  // the model does not know, which gives an empty bar.
  const QList<Case> cases = {
      {0, false, {"addfilePopoverItem"}},
      {1, false, {"addfilePopoverItem", "unzipPopoverItem", "mailItem", "linkPopoverItem", "sharePopoverItem"}},
      {1, true, {"addfilePopoverItem", "unzipPopoverItem", "mailItem", "linkPopoverItem", "shareWithDefaultCloudItem"}},
      {2, false, {"addWithDestinationItem", "quickLookItem", "getInfoItem"}},
      {3, false, {"openItem", "quickLookItem", "getInfoItem"}},
      {7, false, {}},
  };
  // One model serves all the cases, so reset() has to replace the rows of the case before and not
  // add to them.
  FilesPaneTouchBarModel m;
  for (const Case& c : cases) {
    m.reset(c.type, c.defaultShare, false);
    EXPECT_EQ(rows(&m), c.items) << c.type;
  }
  // The last case left the bar empty, so it is filled again before row 0 is read.
  m.reset(1, false, false);
  EXPECT_EQ(m.index(0).data(FilesPaneTouchBarModel::IdentifierRole).toString(), "QXFileExpandedViewController.addfilePopoverItem");
  EXPECT_EQ(m.index(0).data(FilesPaneTouchBarModel::KindRole).toString(), "popover");
  EXPECT_EQ(m.index(0).data(FilesPaneTouchBarModel::ImageRole).toString(), "touchbar-add");
  // The add popover's scroller: six buttons, 960 x 44, each 150 x 30 at 160-point steps.
  const QStringList add = m.index(0).data(FilesPaneTouchBarModel::ButtonsRole).toStringList();
  EXPECT_EQ(add.size(), 6);
  // 6 buttons x 160 points = 960.
  EXPECT_EQ(FilesPaneTouchBarModel::scrollerSize(int(add.size())), QSize(960, 44));
  // Buttons count from 0, so the sixth starts at 5 x 160 = 800.
  EXPECT_EQ(FilesPaneTouchBarModel::buttonFrame(5), QRect(800, 0, 150, 30));
  const FilesPaneTouchBarModel::Button dropbox = FilesPaneTouchBarModel::button("shareToDropboxButton");
  EXPECT_EQ(dropbox.title, "DropBox");
  EXPECT_EQ(dropbox.action, "configureDefaultCloudServiceFromTouchBar:");
  EXPECT_EQ(dropbox.tag, 2);
  EXPECT_EQ(FilesPaneTouchBarModel::button("openButton").target, "pane");
  // An unknown name gives an empty kind, not an error.
  EXPECT_EQ(FilesPaneTouchBarModel::kindOf("noSuchItem"), "");
}

TEST(TouchBar, ThePaneSetsTheTypeFromItsSelectionAndArchive) {
  const QString dir = makeFolder(root() + "/bar");
  makeFile(dir + "/a.txt");
  makeFile(dir + "/b.zip");
  PaneRig rig(0);
  rig.load(dir);
  auto* bar = rig.pane->touchBar();
  // A single selected archive gives type 3, whose first item is openItem. With a second file
  // selected the type falls back to 2.
  rig.pane->selectNodes({rig.child("b.zip")});
  EXPECT_EQ(bar->touchBarType(), 3);
  // Quick Look is at row 1 in both type 2 and type 3, so the same index serves here and in the
  // cloud check at the end.
  EXPECT_TRUE(bar->index(1).data(FilesPaneTouchBarModel::EnabledRole).toBool());
  rig.pane->selectNodes({rig.child("a.txt"), rig.child("b.zip")});
  EXPECT_EQ(bar->touchBarType(), 2);
  rig.pane->clearSelection();
  EXPECT_EQ(bar->touchBarType(), 1);
  rig.itemCount = 0;
  // Changing the rig's count does not by itself reach the bar; this call makes the pane work out
  // the type again.
  rig.pane->getQVTouchbarStatus();
  EXPECT_EQ(bar->touchBarType(), 0);

  // In a cloud account Quick Look is off.
  auto account = FakeCloudNode::make("account", true);
  account->add(FakeCloudNode::make("c.txt", false));
  rig.pane->loadFileWithPickItem(account);
  // The account's children may arrive only while events are processed, and child() gives null
  // until then, so the selection has to wait.
  ASSERT_TRUE(waitFor([&] { return rig.child("c.txt") != nullptr; }));
  rig.pane->selectNodes({rig.child("c.txt")});
  EXPECT_EQ(bar->touchBarType(), 2);
  EXPECT_FALSE(bar->index(1).data(FilesPaneTouchBarModel::EnabledRole).toBool());
}

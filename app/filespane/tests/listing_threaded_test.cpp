// The pane's worker hand-overs under load: listings of many folders at once, roots dropped while they
// still gather, and thumbnails for nodes that go away before theirs is made.
#include <QImage>

#include "filespane/FilePreviews.h"
#include "filespane/FolderTreeModel.h"
#include "filespane/QXRootNodeFolder.h"
#include "filespane/Workers.h"
#include "filespane/tests/PaneRig.h"
#include "platform/MimeRegistry.h"
#include "platform/Thumbnailer.h"

using namespace quova;
using namespace fptest;

TEST(ListingThreads, ManyFoldersAndDroppedRoots) {
  const QString dir = makeFolder(root() + "/many");
  for (int f = 0; f < 8; ++f)
    for (int i = 0; i < 40; ++i) makeFile(dir + QString("/f%1/file%2.txt").arg(f).arg(i));
  FolderTreeModel model(true);
  model.setRootNode(QXNodeFolder::make(dir));
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && model.rowCount() == 8; }));
  for (int r = 0; r < 8; ++r) model.fetchMore(model.index(r, 0));
  // Roots made and dropped while their gathering runs.
  for (int i = 0; i < 10; ++i) QXRootNodeFolder::make(dir);
  RootPtr kept = QXRootNodeFolder::make(dir);
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && kept->hasGathered(); }));
  for (int r = 0; r < 8; ++r) EXPECT_EQ(model.rowCount(model.index(r, 0)), 40);
  EXPECT_EQ(kept->subFilesOfChildren().size(), 320);
}

TEST(ListingThreads, PreviewsOfNodesThatGo) {
  const QString dir = makeFolder(root() + "/pics");
  for (int i = 0; i < 12; ++i) {
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(QColor(i * 20, 100, 200));
    img.save(dir + QString("/p%1.png").arg(i), "PNG");
  }
  // Qt's MIME database maps its cache under a lock of its own that ThreadSanitizer cannot see: it is
  // opened here first, as the program's main thread does long before any preview.
  EXPECT_TRUE(Thumbnailer::isImageOrPdf(dir + "/p0.png"));
  (void)MimeRegistry::typeForFile(dir + "/p0.png");
  std::vector<FileNodePtr> kept;
  for (int i = 0; i < 12; ++i) {
    auto node = QXNodeFolder::make(dir + QString("/p%1.png").arg(i));
    EXPECT_TRUE(FilePreviews::make(node));
    Thumbnails::shared().request(node);
    if (i % 2 == 0) kept.push_back(node);  // the others go at once
  }
  ASSERT_TRUE(waitFor([&] {
    for (auto& n : kept)
      if (n->previewImage().isNull() || !n->qlThumbnail()) return false;
    return Thumbnails::shared().pending() == 0;
  }));
  // The dropped nodes' previews still post their (empty) answers: they are delivered here, not left
  // for the application's end to delete unrun.
  Workers::waitUntilIdle();
  QCoreApplication::sendPostedEvents();
}

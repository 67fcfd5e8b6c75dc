// The pane's worker hand-overs under load: listings of many folders at once, roots dropped while they
// still gather, thumbnails for nodes that go away before theirs is made, and the Kind column's types
// (read again when a file changed).
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QSignalSpy>

#include "core/filespane/ChildrenLoading.h"
#include "core/filespane/FilePreviews.h"
#include "core/filespane/FlatFilesModel.h"
#include "core/filespane/FolderTreeModel.h"
#include "core/filespane/Kinds.h"
#include "core/filespane/NodeDisplay.h"
#include "core/filespane/NodeSort.h"
#include "core/filespane/QXRootNodeFolder.h"
#include "core/filespane/Workers.h"
#include "core/filespane/tests/PaneRig.h"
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

TEST(ListingThreads, CallersOfOneFolderShareAListingUnlessItChangedSinceItBegan) {
  const QString dir = makeFolder(root() + "/shared");
  for (int i = 0; i < 200; ++i) makeFile(dir + QString("/file%1.txt").arg(i));
  FolderPtr folder = QXNodeFolder::make(dir);
  QObject guard;
  std::optional<NodeList> first, second, third;
  ChildrenLoading::load(folder, &guard, [&](std::optional<NodeList> kids) { first = kids; });
  ChildrenLoading::load(folder, &guard, [&](std::optional<NodeList> kids) { second = kids; });
  // The folder tells of a change (a file made by the pane) before the listing answers: a caller after
  // it gets a listing of its own, which holds the new file.
  makeFile(dir + "/made.txt");
  folder->setChildren(std::nullopt);
  ChildrenLoading::load(folder, &guard, [&](std::optional<NodeList> kids) { third = kids; });
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && first && second && third; }));
  ASSERT_EQ(first->size(), second->size());
  for (qsizetype i = 0; i < first->size(); ++i) EXPECT_EQ((*first)[i].get(), (*second)[i].get());
  EXPECT_EQ(third->size(), 201);
  bool hasMade = false;
  for (const NodePtr& n : *third) hasMade = hasMade || n->name() == "made.txt";
  EXPECT_TRUE(hasMade);
  // Listed again, the known nodes stay the same objects (matched on the worker) and the folder keeps
  // the last listing.
  QHash<QString, const QXBaseNode*> before;
  for (const NodePtr& n : *third) before.insert(n->path(), n.get());
  std::optional<NodeList> again;
  ChildrenLoading::load(folder, &guard, [&](std::optional<NodeList> kids) { again = kids; });
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && again; }));
  ASSERT_EQ(again->size(), 201);
  for (const NodePtr& n : *again) EXPECT_EQ(before.value(n->path()), n.get()) << n->path().toStdString();
  EXPECT_EQ(folder->cachedChildren().size(), 201);
}

TEST(ListingThreads, AGoneCallerIsSkippedAndTheOthersStillAnswered) {
  const QString dir = makeFolder(root() + "/gone");
  makeFile(dir + "/a.txt");
  FolderPtr folder = QXNodeFolder::make(dir);
  auto gone = std::make_unique<QObject>();
  QObject kept;
  bool goneCalled = false;
  std::optional<NodeList> answer;
  ChildrenLoading::load(folder, gone.get(), [&](std::optional<NodeList>) { goneCalled = true; });
  ChildrenLoading::load(folder, &kept, [&](std::optional<NodeList> kids) { answer = kids; });
  gone.reset();
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && answer; }));
  EXPECT_FALSE(goneCalled);
  EXPECT_EQ(answer->size(), 1);
}

// A row's Kind shows a placeholder until a worker has read the file's type, then the type (also for a
// file whose type only its bytes tell), once per node; the sort by Kind reads every row's at once.
TEST(ListingThreads, KindsAreReadOnAWorkerAndKeptPerFile) {
  const QString dir = makeFolder(root() + "/kinds");
  makeFile(dir + "/notes", "plain words in a file with no extension\n");
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(dir + "/picture", "PNG"));
  makeFolder(dir + "/sub");
  (void)MimeRegistry::typeForFile(dir + "/notes");  // see PreviewsOfNodesThatGo
  const QMimeDatabase db;
  const QString text = db.mimeTypeForName("text/plain").comment(), png = db.mimeTypeForName("image/png").comment();

  FolderTreeModel model(true);
  model.setRootNode(QXNodeFolder::make(dir));
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && model.rowCount() == 3; }));
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  const QStringList expected = {text, png, "Folder"};  // notes, picture, sub
  for (int r = 0; r < 3; ++r) EXPECT_EQ(model.index(r, NodeDisplay::Kind).data().toString(), Kinds::placeholder());
  ASSERT_TRUE(waitFor([&] { return Kinds::shared().pending() == 0; }));
  for (int r = 0; r < 3; ++r) EXPECT_EQ(model.index(r, NodeDisplay::Kind).data().toString(), expected[r]) << r;
  ASSERT_EQ(changed.count(), 3);
  for (const auto& args : changed) EXPECT_EQ(args[0].toModelIndex().column(), int(NodeDisplay::Kind));

  // Kept in the node: asked again, the rows answer at once, asking no worker.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(model.index(r, NodeDisplay::Kind).data().toString(), expected[r]) << r;
  EXPECT_EQ(Kinds::shared().pending(), 0);

  // The flat list's rows the same way.
  RootPtr flatRoot = QXRootNodeFolder::make(dir);
  FlatFilesModel flat;
  flat.setRoot(flatRoot);
  ASSERT_TRUE(waitFor([&] { return flatRoot->hasGathered() && flat.rowCount() == 2; }));
  for (int r = 0; r < flat.rowCount(); ++r)
    EXPECT_EQ(flat.index(r, NodeDisplay::Kind).data().toString(), Kinds::placeholder());
  ASSERT_TRUE(waitFor([&] { return Kinds::shared().pending() == 0; }));
  for (int r = 0; r < flat.rowCount(); ++r) {
    const QString name = flat.index(r, NodeDisplay::Name).data().toString();
    EXPECT_EQ(flat.index(r, NodeDisplay::Kind).data().toString(), name == "notes" ? text : png);
  }

  // A node that goes before its answer gets nothing; a new node asks anew.
  {
    auto gone = QXNodeFolder::make(dir + "/notes");
    EXPECT_EQ(Kinds::shared().kindFor(gone), Kinds::placeholder());
  }
  ASSERT_TRUE(waitFor([&] { return Kinds::shared().pending() == 0; }));
  Workers::waitUntilIdle();
  QCoreApplication::sendPostedEvents();

  // Sorting by Kind needs no worker: the types are read for the sort and kept.
  FolderTreeModel sorted(true);
  sorted.setRootNode(QXNodeFolder::make(dir));
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && sorted.rowCount() == 3; }));
  sorted.sort(NodeDisplay::Kind);
  QStringList kinds;
  for (int r = 0; r < 3; ++r) kinds << sorted.index(r, NodeDisplay::Kind).data().toString();
  EXPECT_EQ(Kinds::shared().pending(), 0);
  QStringList inOrder = expected;
  std::sort(inOrder.begin(), inOrder.end(), [](const QString& a, const QString& b) { return NodeSort::lessThan(a, b); });
  EXPECT_EQ(kinds, inOrder);
}

// A file's Kind is read again once a later listing sees its content changed (another size, or the same
// size with another modification time); an untouched file keeps its Kind, asking no worker. The
// folder's own listing (children()) forgets changed files' kinds the same way.
TEST(ListingThreads, AKindIsReadAgainWhenAListingSeesTheFileChanged) {
  const QString dir = makeFolder(root() + "/kinds-change");
  const QByteArray words = "plain words in a file with no extension, long enough\n";
  for (const char* name : {"grows", "kept", "retimed"}) makeFile(dir + "/" + name, words);
  (void)MimeRegistry::typeForFile(dir + "/kept");  // see PreviewsOfNodesThatGo
  const QMimeDatabase db;
  const QString text = db.mimeTypeForName("text/plain").comment(), png = db.mimeTypeForName("image/png").comment(),
                pdf = db.mimeTypeForName("application/pdf").comment();
  ASSERT_NE(text, pdf);

  FolderTreeModel model(true);
  model.setRootNode(QXNodeFolder::make(dir));
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && model.rowCount() == 3; }));
  auto kindOf = [&](const QString& name) {
    for (int r = 0; r < model.rowCount(); ++r)
      if (model.index(r, NodeDisplay::Name).data().toString() == name) return model.index(r, NodeDisplay::Kind).data().toString();
    return QString("no row");
  };
  for (const char* name : {"grows", "kept", "retimed"}) (void)kindOf(name);
  ASSERT_TRUE(waitFor([&] { return Kinds::shared().pending() == 0; }));
  for (const char* name : {"grows", "kept", "retimed"}) EXPECT_EQ(kindOf(name), text) << name;

  // "grows" becomes a picture (another size); "retimed" a PDF of the same size, with another time.
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(dir + "/grows", "PNG"));
  QFile retimed(dir + "/retimed");
  const QDateTime before = QFileInfo(retimed).lastModified();
  QByteArray pdfBytes = "%PDF-1.4\n";
  pdfBytes += QByteArray(words.size() - pdfBytes.size(), 'x');
  ASSERT_TRUE(retimed.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(retimed.write(pdfBytes), words.size());
  ASSERT_TRUE(retimed.setFileTime(before.addSecs(10), QFileDevice::FileModificationTime));
  retimed.close();
  ASSERT_EQ(QFileInfo(dir + "/retimed").size(), words.size());

  model.reloadChildren(model.rootNode().get());
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && !model.isLoading(); }));
  EXPECT_EQ(kindOf("kept"), text);
  EXPECT_EQ(Kinds::shared().pending(), 0);
  EXPECT_EQ(kindOf("grows"), Kinds::placeholder());
  EXPECT_EQ(kindOf("retimed"), Kinds::placeholder());
  ASSERT_TRUE(waitFor([&] { return Kinds::shared().pending() == 0; }));
  EXPECT_EQ(kindOf("grows"), png);
  EXPECT_EQ(kindOf("retimed"), pdf);
  EXPECT_EQ(kindOf("kept"), text);

  // The same through the folder's own listing.
  auto folder = std::dynamic_pointer_cast<QXNodeFolder>(model.rootNode());
  ASSERT_TRUE(folder);
  ASSERT_TRUE(img.save(dir + "/kept", "PNG"));
  const auto children = folder->children();
  ASSERT_TRUE(children && children->size() == 3);
  for (const NodePtr& n : *children) {
    auto* file = qobject_cast<QXFileNode*>(n.get());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->knownKind().has_value(), file->name() != "kept") << file->name().toStdString();
  }
  EXPECT_EQ(kindOf("kept"), Kinds::placeholder());
  ASSERT_TRUE(waitFor([&] { return Kinds::shared().pending() == 0; }));
  EXPECT_EQ(kindOf("kept"), png);
}

// A new listing that adds and reorders rows is taken in one layout change; whoever reads the rows as it
// begins (a selection model, a proxy, an assistive tool) still finds every row whole.
TEST(ListingThreads, RowsStayWholeWhileALayoutChangeBegins) {
  const QString dir = makeFolder(root() + "/relisted");
  for (const char* name : {"b", "d", "f"}) makeFile(dir + "/" + name, "x");
  FolderTreeModel model(true);
  model.setRootNode(QXNodeFolder::make(dir));
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && model.rowCount() == 3; }));
  const QPersistentModelIndex kept = model.index(2, 0);
  int begun = 0;
  QStringList seen;
  QObject::connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, [&] {
    ++begun;
    for (int r = 0; r < model.rowCount(); ++r) {
      const QModelIndex i = model.index(r, 0);
      ASSERT_TRUE(i.isValid() && i.internalPointer()) << r;
      EXPECT_TRUE(model.flags(i) & Qt::ItemIsEnabled);
      seen << i.data().toString();
    }
  });
  for (const char* name : {"a", "c", "e"}) makeFile(dir + "/" + name, "x");
  model.reloadChildren();
  ASSERT_TRUE(waitFor([&] { return ChildrenLoading::pending() == 0 && model.rowCount() == 6; }));
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(seen, QStringList({"b", "d", "f"}));
  QStringList names;
  for (int r = 0; r < model.rowCount(); ++r) names << model.index(r, 0).data().toString();
  EXPECT_EQ(names, QStringList({"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(kept.data().toString(), "f");
  EXPECT_EQ(kept.row(), 5);
}

// The document controller's class choice and routing over real files made by the peer tools: the 22
// archive types (content or extension) open as archives; OpenDocument and iWork packages, folders and
// other files become dragged files, which are never registered.
#include "platform/MimeRegistry.h"
#include "program/controller/QXDraggedFile.h"
#include "program/controller/tests/ShellFixture.h"

using namespace quova;

namespace {

class Routing : public qvtest::ShellFixture {
 protected:
  // Runs a shell line in the files folder; the file it made.
  QString made(const QString& name, const QString& command) {
    const QString dir = qvtest::TestRoot() + "/files";
    QDir().mkpath(dir);
    makeFile("m.txt", "member text member text");
    const int rc = std::system(("cd '" + dir + "' && " + command + " >/dev/null 2>&1").toUtf8().constData());
    EXPECT_EQ(rc, 0) << command.toStdString();
    return dir + "/" + name;
  }
};

}  // namespace

TEST_F(Routing, ArchiveTypesOpenAsArchivesAndPackagesNever) {
  makeDelegate();
  using C = QXDocumentController::DocumentClass;
  const struct { QString path; C expected; } cases[] = {
      {makeZip("a.zip"), C::Archive},
      {made("b.zipx", "zip -q b.zipx m.txt"), C::Archive},
      {made("c.tgz", "tar czf c.tgz m.txt"), C::Archive},
      {made("d.tar", "tar cf d.tar m.txt"), C::Archive},
      {made("m.txt.gz", "gzip -k m.txt"), C::Archive},
      {made("m.txt.bz2", "bzip2 -k m.txt"), C::Archive},
      {made("m.txt.xz", "xz -k m.txt"), C::Archive},
      {made("e.txz", "tar cJf e.txz m.txt"), C::Archive},
      {made("f.7z", "7z a -bd f.7z m.txt"), C::Archive},
      {made("g.lzh", "lha -aq g.lzh m.txt || jlha a g.lzh m.txt"), C::Archive},
      {makeFile("h.rar", QByteArray("Rar!\x1a\x07\x00", 7)), C::Archive},
      {makeFile("i.tz"), C::Archive},
      {makeFile("j.taz"), C::Archive},
      {makeFile("k.vhd"), C::Archive},
      {makeFile("l.vmdk"), C::Archive},
      {made("doc.odt", "zip -q doc.odt m.txt"), C::DraggedFile},  // a Zip file inside, yet a document
      {makeFile("talk.key"), C::DraggedFile},
      {makeFile("report.pages"), C::DraggedFile},
      {makeFile("sheet.numbers"), C::DraggedFile},
      {makeFile("notes.txt", "plain"), C::DraggedFile},
      {made("folder", "mkdir -p folder"), C::DraggedFile},
  };
  for (const auto& c : cases) {
    const QString type = controller().typeForContentsOfFile(c.path);
    EXPECT_EQ(controller().documentClassForType(type), c.expected) << c.path.toStdString() << " " << type.toStdString();
  }
  EXPECT_EQ(MimeRegistry::archiveTypeIdentifiers().size(), 22);
}

TEST_F(Routing, DraggedFilesAreNeverRegisteredAndOpenArchivesComeForward) {
  makeDelegate();
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  auto* dragged = QXDraggedFile::initWithContentsOfURL(makeFile("n.txt"), "text/plain");
  controller().addDocument(dragged);
  EXPECT_TRUE(controller().documents().isEmpty());
  delete dragged;

  const QString a = makeZip("a.zip");
  Document* first = controller().openDocumentWithContentsOfURL(a, true, nullptr);
  Document* again = controller().openDocumentWithContentsOfURL(qvtest::TestRoot() + "/files/../files/a.zip", true, nullptr);
  EXPECT_EQ(first, again);  // the same file by device and inode
  EXPECT_EQ(controller().documents().size(), 1);
  QString error;
  EXPECT_EQ(controller().openDocumentWithContentsOfURL(qvtest::TestRoot() + "/files/missing.zip", false, &error), nullptr);
  EXPECT_TRUE(error.contains("missing.zip"));
  EXPECT_EQ(controller().documents().size(), 1);
}

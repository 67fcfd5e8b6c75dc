// The engine-facing calls on the real engine, checked with the peer tools: the compression and
// encryption each format and choice gets, a password refused by a format that cannot encrypt, the
// archive's permissions across an add, and the strip counts of extractions.
#include <sys/stat.h>

#include "DocumentFixture.h"
#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "platform/UserDefaults.h"

using namespace quova;

namespace {

// The tests drive addFiles and extractFiles on a document's own operation queue and compare what
// lands on disk with what 7z and unzip report. OnQueue hands over the work and returns once the
// document is idle, so an error captured by reference can be read straight after it. SetUp writes
// a small input tree, in/a.txt and in/sub/b.txt, which AddInputs adds with in as the base folder.
// Each test also gets its own UserDefaults, so an encryption choice stored by one does not reach
// the next.
class EngineCallsTest : public qvdoc::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    qvdoc::WriteFile(path("in/a.txt"), QByteArray(4000, 'a'));
    qvdoc::WriteFile(path("in/sub/b.txt"), "bee");
  }
  void TearDown() override {
    UserDefaults::setStandard(nullptr);
    DocumentTest::TearDown();
  }
  // Runs a function on the document's queue and waits for it.
  void OnQueue(QXZipArchive& doc, std::function<void()> work) {
    // The work refers to locals of the caller; waiting below keeps them alive while it runs.
    doc.operationQueue().addBlock(std::move(work));
    ASSERT_TRUE(qvdoc::WaitFor([&] { return !doc.isBusy(); }));
  }
  QvErrorRef AddInputs(QXZipArchive& doc) {
    QvErrorRef error;
    // Names are stored relative to the base folder in, which gives a.txt, sub/ and sub/b.txt.
    OnQueue(doc, [&] { error = doc.addFiles({path("in/a.txt"), path("in/sub")}, path("in"), ""); });
    return error;
  }
  // Returns the distinct Method lines of the archive. The password is passed for clear archives
  // too, so that 7z does not stop to ask for one.
  QString Methods(const QString& archive) {
    return qvdoc::Sh(dir.path(), "7z l -slt -p" + QString("pw ") + archive + " | grep '^Method = ' | sort -u").trimmed();
  }
};

TEST_F(EngineCallsTest, CompressionAndEncryptionByFormatAndChoice) {
  struct Case {
    const char* name;
    const char* type;
    // The value goes into prefsEncryptionMethod: 0 gives AES-256, 1 AES-128 and 2 ZipCrypto.
    int choice;  // -1: no password
    const char* methods;  // of the file members
  } cases[] = {
      {"plain.zip", "zip", -1, "Method = Deflate:Maximum"},
      {"aes256.zip", "zip", 0, "Method = AES-256 Deflate:Maximum"},
      {"aes128.zip", "zip", 1, "Method = AES-128 Deflate:Maximum"},
      {"zipcrypto.zip", "zip", 2, "Method = ZipCrypto Deflate:Maximum"},
  };
  for (const auto& c : cases) {
    QXZipArchive doc;
    doc.createWithName(path(c.name), c.type);
    if (c.choice >= 0) {
      // The preference is written before the add, which has to pick the method up. The plain case
      // comes first in the table and runs with none set.
      UserDefaults::standard().setInteger("prefsEncryptionMethod", c.choice);
      doc.setPassword("pw");
    }
    const QvErrorRef error = AddInputs(doc);
    ASSERT_FALSE(error) << c.name << " " << error->code();
    // The file members' method at level 9; the folder record is stored.
    EXPECT_TRUE(Methods(c.name).split('\n').contains(c.methods)) << c.name << " " << Methods(c.name).toStdString();
    int status = -1;
    qvdoc::Sh(dir.path(), QString("7z t -ppw %1").arg(c.name), &status);
    EXPECT_EQ(status, 0) << c.name;
    // unzip -Z1 prints one bare name a line, without needing a password. The folder has a record
    // of its own, "sub/".
    EXPECT_EQ(qvdoc::Sh(dir.path(), QString("unzip -Z1 %1 | sort").arg(c.name)).split('\n', Qt::SkipEmptyParts),
              (QStringList{"a.txt", "sub/", "sub/b.txt"}))
        << c.name;
    if (c.choice != 0 && c.choice != 1) {  // unzip knows no AES
      qvdoc::Sh(dir.path(), QString("unzip -P pw -tq %1").arg(c.name), &status);
      EXPECT_EQ(status, 0) << c.name;
    }
  }
}

TEST_F(EngineCallsTest, APasswordOnAFormatThatCannotEncryptWritesNothing) {
  QXZipArchive doc;
  doc.createWithName(path("clear.tar"), "tar");
  ASSERT_NE(doc.qvArchive(), nullptr);
  doc.setPassword("pw");
  // The document still names a method for tar, the same 2 that means ZipCrypto above. The refusal
  // comes from the add, not from here.
  EXPECT_EQ(doc.getEncryptionMethod(), 2);
  const QvErrorRef error = AddInputs(doc);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 1);
  EXPECT_FALSE(QFile::exists(path("clear.tar")));
}

TEST_F(EngineCallsTest, AnAddKeepsTheArchivesPermissions) {
  // Mode 600 is narrower than the usual default for new files, so an add that rewrote the archive
  // with default permissions would show.
  qvdoc::Sh(dir.path(), "cd in && zip -q ../perm.zip a.txt && chmod 600 ../perm.zip");
  QXZipArchive doc;
  doc.readFromFile(path("perm.zip"), "zip", nullptr);
  qvdoc::WriteFile(path("more/c.txt"), "sea");
  QvErrorRef error;
  OnQueue(doc, [&] {
    // The existing members are read in before the add, in the same block on the queue. A false
    // result means there was no error.
    ASSERT_FALSE(doc.loadAllFiles());
    error = doc.addFiles({path("more/c.txt")}, path("more"), "");
  });
  ASSERT_FALSE(error) << error->code();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path("perm.zip")).constData(), &st), 0);
  // The mask drops the file type and keeps the permission bits: 0100600 becomes 0600.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(qvdoc::Sh(dir.path(), "unzip -Z1 perm.zip").contains("c.txt"));
}

TEST_F(EngineCallsTest, ExtractionStripsEachEntrysParentPath) {
  qvdoc::WriteFile(path("t/a/b/c.txt"), "see");
  qvdoc::WriteFile(path("t/a/b/d/e.txt"), "eee");
  qvdoc::WriteFile(path("t/a/f.txt"), "eff");
  qvdoc::Sh(dir.path(), "cd t && zip -qr ../x.zip a && mkdir -p ../peer && cd ../peer && unzip -q ../x.zip");
  QXZipArchive doc;
  doc.readFromFile(path("x.zip"), "zip", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  doc.performOperation(load);
  // The root folder is read only after the load has finished, since the lookups below need the
  // filled tree.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return load->isFinished(); }));
  auto root = doc.rootFolder();
  // entryForPath gives a plain pointer, while extractFiles takes shared ones. A path that is not
  // found gives null.
  auto find = [&](const QString& p) -> EntryPtr {
    QXZipEntry* e = root->entryForPath(p);
    return e ? e->shared_from_this() : nullptr;
  };
  struct Case {
    const char* entry;
    QStringList outputs;  // relative to the target, each compared with unzip's copy below peer/a/...
  } cases[] = {
      {"a/b/c.txt", {"c.txt"}},
      {"a/b/d/", {"d/e.txt"}},
      {"a/", {"a/f.txt", "a/b/c.txt", "a/b/d/e.txt"}},
  };
  for (const auto& c : cases) {
    EntryPtr entry = find(c.entry);
    ASSERT_TRUE(entry) << c.entry;
    // The hash turns a name with slashes into a plain number, so each case gets a target folder of
    // its own.
    const QString target = path(QString("out%1").arg(qHash(QString(c.entry))));
    QDir().mkpath(target);
    QvErrorRef error;
    OnQueue(doc, [&] { error = doc.extractFiles({entry}, target); });
    ASSERT_FALSE(error) << c.entry << " " << error->code();
    QString parent = QString(c.entry);
    if (parent.endsWith('/')) parent.chop(1);
    // Works out what extraction should strip: "a/b/d/" loses its last slash and leaves "a/b/",
    // while "a/" leaves nothing. So out.../d/e.txt is compared with peer/a/b/d/e.txt.
    parent = parent.contains('/') ? parent.left(parent.lastIndexOf('/') + 1) : QString();
    for (const QString& out : c.outputs) {
      QFile ours(target + "/" + out), peer(path("peer/") + parent + out);
      ASSERT_TRUE(ours.open(QIODevice::ReadOnly)) << c.entry << " " << out.toStdString();
      ASSERT_TRUE(peer.open(QIODevice::ReadOnly)) << out.toStdString();
      EXPECT_EQ(ours.readAll(), peer.readAll());
    }
  }
}

}  // namespace

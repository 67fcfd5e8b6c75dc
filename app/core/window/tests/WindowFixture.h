// Shared helpers of the window tests: the document test surroundings (scripted prompter, fresh
// folders), a memory store for the user defaults, archives made by the peer tools at test time, and a
// loaded document.
#pragma once

#include <QAbstractItemModelTester>
#include <QDir>

#include "core/documents/PreviewQueue.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/tests/DocumentFixture.h"
#include "platform/UserDefaults.h"

namespace qvwin {

using qvdoc::Sh;
using qvdoc::WaitFor;
using qvdoc::WriteFile;

class WindowTest : public qvdoc::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    quova::UserDefaults::setStandard(std::make_unique<quova::UserDefaults>(QString()));
  }
  void TearDown() override {
    // Previews a gone window left running read the user defaults (their temporary folders).
    quova::PreviewQueue::cancelPendingFilePreviews();
    quova::UserDefaults::setStandard(nullptr);
    DocumentTest::TearDown();
  }

  // The source tree of the fixtures: three levels, 50 files, an empty folder, an application bundle and
  // an installer package.
  void makeSourceTree() {
    if (QFileInfo::exists(path("src"))) return;
    for (int i = 0; i < 20; ++i) WriteFile(path(QString("src/top%1.txt").arg(i, 2, 10, QChar('0'))), QByteArray(100 + i, 'a'));
    for (int i = 0; i < 15; ++i) WriteFile(path(QString("src/docs/d%1.txt").arg(i)), QByteArray(50 * (i + 1), 'b'));
    for (int i = 0; i < 10; ++i) WriteFile(path(QString("src/docs/archive/old%1.log").arg(i)), QByteArray(300, 'c'));
    WriteFile(path("src/archive/readme.txt"), "top-level archive folder");
    WriteFile(path("src/Setup.pkg"), "pkg");
    WriteFile(path("src/Tool.app/Contents/Info.plist"), "<plist/>");
    WriteFile(path("src/Tool.app/Contents/MacOS/tool"), "bin");
    QDir().mkpath(path("src/empty"));
  }
  // `zip -r` of the source tree into NAME.
  QString makeZip(const QString& name = "tree.zip") {
    makeSourceTree();
    Sh(path("src"), "zip -qr ../" + name + " .");
    return path(name);
  }
  QString make7z(const QString& name = "tree.7z") {
    makeSourceTree();
    Sh(path("src"), "7z a -bd -y ../" + name + " . >/dev/null");
    return path(name);
  }
  // NAME with `members` small files in six folders, in no order of name or size, half their names in
  // capitals (python3's zipfile).
  void makeManyMembersZip(const QString& name, int members) {
    WriteFile(path("many.py"), QString("import random, sys, zipfile\n"
                                       "random.seed(7)\n"
                                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                       "    for i in range(%1):\n"
                                       "        d = random.choice('abcdef')\n"
                                       "        x = random.choice(['txt', 'PNG', 'log'])\n"
                                       "        n = '%s/M%06d-%d.%s' % (d, random.randrange(10**6), i, x)\n"
                                       "        z.writestr(n if i % 2 else n.lower(), b'x' * random.randrange(50))\n")
                                   .arg(members)
                                   .toUtf8());
    Sh(dir.path(), "python3 many.py '" + name + "'");
  }
  // Member names as unzip lists them.
  QStringList unzipNames(const QString& archive) {
    return Sh(dir.path(), "unzip -Z1 '" + archive + "'").split('\n', Qt::SkipEmptyParts);
  }

  void Load(quova::QXZipArchive& doc, const QString& file, const QString& type = "zip") {
    ASSERT_TRUE(doc.readFromFile(file, type, nullptr));
    auto load = std::make_shared<quova::QXLoadOperation>(&doc);
    doc.performOperation(load);
    ASSERT_TRUE(WaitFor([&] { return load->isFinished(); }));
    ASSERT_TRUE(load->success());
  }
};

}  // namespace qvwin

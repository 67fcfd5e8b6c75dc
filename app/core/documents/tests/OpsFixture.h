// Helpers of the operation tests: a fixture with fresh user defaults, running one operation on its
// document, the hashes of a folder tree, and the peers' fixture folder.
#pragma once

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <deque>
#include <map>

#include "DocumentFixture.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipOperationDelegate.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/RecordingOperationDelegate.h"

namespace qvops {

using quova::RecordingOperationDelegate;

// The sha256 of every file below root by its relative path; folders appear with an empty hash.
inline std::map<QString, QString> TreeHashes(const QString& root) {
  std::map<QString, QString> out;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString p = it.next();
    const QString rel = QDir(root).relativeFilePath(p);
    const QFileInfo info(p);
    if (info.isDir()) {
      out[rel + "/"] = "";
      continue;
    }
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    out[rel] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
  }
  return out;
}

inline QString SharedFixture(const QString& relative) {
  const QByteArray shared = qgetenv("QV_SHARED_DIR");
  return (shared.isEmpty() ? QString(QV_SHARED_DIR) : QString::fromLocal8Bit(shared)) + "/fixtures/" + relative;
}

// A clone made away from the shared fixtures has none; the tests that copy them skip.
#define QV_SKIP_WITHOUT_SHARED_FIXTURE(relative)                   \
  if (!QFileInfo::exists(qvops::SharedFixture(relative)))          \
  GTEST_SKIP() << "no shared fixture " << qvops::SharedFixture(relative).toStdString()

class OperationTest : public qvdoc::EngineDocumentTest {
 protected:
  // Queues the operation and waits for it, then lets the posted main-thread work run.
  template <class Op>
  void Run(quova::QXZipArchive& doc, const std::shared_ptr<Op>& op) {
    doc.performOperation(op);
    ASSERT_TRUE(qvdoc::WaitFor([&] { return op->isFinished(); }));
    ASSERT_TRUE(qvdoc::WaitFor([&] { return !doc.isBusy(); }));
    QTest::qWait(20);
  }
  QString Sh(const QString& command, int* status = nullptr) { return qvdoc::Sh(dir.path(), command, status); }
  // Opens the file in the document and loads its tree through the load operation.
  void Load(quova::QXZipArchive& doc, const QString& file) {
    doc.readFromFile(file, "", nullptr);
    auto load = std::make_shared<quova::QXLoadOperation>(&doc);
    Run(doc, load);
    ASSERT_TRUE(load->success()) << file.toStdString();
  }
};

}  // namespace qvops

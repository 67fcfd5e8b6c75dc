// Helpers of the operation tests: a fixture with fresh user defaults, running one operation on its
// document, a recording operation delegate that answers the replace, overwrite and retry prompts from
// a queue, the hashes of a folder tree, and the peers' fixture folder.
#pragma once

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <deque>
#include <map>

#include "DocumentFixture.h"
#include "documents/QXLoadOperation.h"
#include "documents/QXZipOperationDelegate.h"
#include "platform/UserDefaults.h"

namespace qvops {

// The delegate of the window, recorded: each call is one line; prompts take the next queued answer
// (none left: the default, which the test reports).
class RecordingOperationDelegate : public quova::QXZipOperationDelegate {
 public:
  void archivingOperationStartedArchivingFileCount(quova::QXZipOperation*, int64_t) override { add("started"); }
  void archivingOperationFinished(quova::QXZipOperation*) override { add("finished"); }
  void archivingOperationCancelled(quova::QXZipOperation*) override { add("cancelled"); }
  std::optional<int> replacePromptForOperation(quova::QXZipOperation*, const QString& fileName) override {
    add("replace " + fileName);
    return next();
  }
  std::optional<int> replacePromptForOperation(quova::QXZipOperation*, const QString& caption, const QString& message,
                                               const QString&, bool multiple) override {
    add("duplicate " + message + (multiple ? " (multiple)" : ""));
    (void)caption;
    return next();
  }
  void answer(int code) {
    std::lock_guard lock(mutex_);
    answers_.push_back(code);
  }
  void add(const QString& call) {
    std::lock_guard lock(mutex_);
    calls_ << call;
  }
  QStringList calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  QStringList callsStartingWith(const QString& prefix) const {
    QStringList out;
    for (const QString& c : calls())
      if (c.startsWith(prefix)) out << c;
    return out;
  }

 private:
  std::optional<int> next() {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) {
      ADD_FAILURE() << "a prompt with no answer queued";
      return 5;
    }
    const int a = answers_.front();
    answers_.pop_front();
    return a;
  }
  mutable std::mutex mutex_;
  QStringList calls_;
  std::deque<int> answers_;
};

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

// Mails a Zip archive of photos at photo size 3 (1280 x 1024) through the e-mail operation on a loaded
// document: the copy, the extraction, the resize and the add-back, up to the message handed to the
// (recording) composer. Beside it, in turns in the same run, the peer chain doing the same work by
// hand: qvtool extract, mogrify -resize '1280x1024>' of the photos, qvtool add of the tree. Best of
// RUNS each; the main thread's worst gap while the operation runs is printed with the ratio.
//   qv_email_bench ZIP QVTOOL [RUNS]
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "../window/MainLoopProbe.h"
#include "LoadedArchive.h"
#include "PeerProcess.h"
#include "core/sharing/QXEmailOperation.h"
#include "platform/MailComposer.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/RecordingMailComposer.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::loadArchive;
using quova::bench::runPeer;
using quova::bench::waitUntil;

namespace {

double peerChain(const QString& qvtool, const QString& zip, const QString& work, int i) {
  const QString tree = work + QString("/tree%1").arg(i), out = work + QString("/peer%1.zip").arg(i);
  QElapsedTimer t;
  t.start();
  runPeer(qvtool, {"extract", zip, tree});
  QStringList photos{"-resize", "1280x1024>"};
  for (const QString& f : QDir(tree).entryList({"*.jpg", "*.JPG"}, QDir::Files)) photos << f;
  runPeer("mogrify", photos, tree);
  runPeer(qvtool, {"add", out, tree});
  const double ms = double(t.nsecsElapsed()) / 1e6;
  QDir(tree).removeRecursively();
  QFile::remove(out);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_email_bench ZIP QVTOOL [RUNS]\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  RecordingMailComposer mail;
  MailComposer::setShared(&mail);
  const QString zip = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const QString qvtool = QString::fromLocal8Bit(argv[2]);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  QTemporaryDir work;

  QXZipArchive doc;
  if (!loadArchive(doc, zip)) return 1;

  double best = 1e300, bestPeer = 1e300;
  qint64 stall = 0;
  for (int i = 0; i < runs; ++i) {
    StallProbe probe;
    const int sent = mail.count();
    QElapsedTimer t;
    t.start();
    probe.start();
    auto op = std::make_shared<QXEmailOperation>(&doc, nullptr, 3);
    op->setDisplayAlertOnError(false);
    doc.performOperation(op);
    waitUntil([&] { return op->isFinished() && mail.count() > sent; });
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    stall = std::max(stall, probe.stop());
    if (!op->success()) {
      std::fprintf(stderr, "the e-mail operation failed\n");
      return 1;
    }
    QDir(op->tempPath()).removeRecursively();
    bestPeer = std::min(bestPeer, peerChain(qvtool, zip, work.path(), i));
  }
  std::printf("email at size 3: %.1f ms, qvtool extract + mogrify + qvtool add %.1f ms, ratio %.2f, worst main-thread gap %lld ms\n",
              best, bestPeer, best / bestPeer, static_cast<long long>(stall));
  MailComposer::setShared(nullptr);
  return 0;
}

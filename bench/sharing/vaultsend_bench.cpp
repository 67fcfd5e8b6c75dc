// Shares a folder of photos through the secure-sharing wizard's run at photo size 3 (1280 x 1024) with
// a watermark, attached: the copies, the resize, the watermark, the zip and the message handed to the
// (recording) composer. Beside it, in turns in the same run, the peer chain doing the same work by
// hand: cp -r of the photos, mogrify -resize '1280x1024>' of the copies, qvtool add of the tree. Best
// of RUNS each; the main thread's worst gap while the run goes is printed with the ratio.
//   qv_vaultsend_bench FOLDER QVTOOL [RUNS]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "../window/MainLoopProbe.h"
#include "PeerProcess.h"
#include "core/documents/QXZipArchive.h"
#include "core/vaultsend/VaultsendRun.h"
#include "platform/MailComposer.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/RecordingMailComposer.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::runPeer;
using quova::bench::waitUntil;

namespace {

double peerChain(const QString& qvtool, const QString& folder, const QString& work, int i) {
  const QString tree = work + QString("/tree%1").arg(i), out = work + QString("/peer%1.zip").arg(i);
  QElapsedTimer t;
  t.start();
  runPeer("cp", {"-r", folder, tree});
  QStringList photos{"-resize", "1280x1024>"};
  for (const QString& f : QDir(tree).entryList({"*.jpg", "*.JPG"}, QDir::Files)) photos << f;
  runPeer("mogrify", photos, tree);
  runPeer(qvtool, {"add", out, QFileInfo(tree).fileName()}, work);
  const double ms = double(t.nsecsElapsed()) / 1e6;
  QDir(tree).removeRecursively();
  QFile::remove(out);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_vaultsend_bench FOLDER QVTOOL [RUNS]\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  RecordingMailComposer mail;
  MailComposer::setShared(&mail);
  const QString folder = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const QString qvtool = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  QTemporaryDir work;

  VaultsendChoices choices;
  choices.files = {folder};
  choices.nameField = "photos";
  choices.reducePhoto = true;
  choices.resizeOption = 3;
  choices.addWatermark = true;
  choices.watermarkText = "Confidential, do not copy";
  choices.transparency = 0.5;
  int made = 0;
  auto newDocument = [&](const QString& name) {
    const QString dir = work.path() + QString("/new%1").arg(++made);
    QDir().mkpath(dir);
    auto* doc = new QXZipArchive;
    doc->createWithName(dir + "/" + name, "zip");
    doc->setFilePath(dir + "/" + name);
    return doc;
  };

  double best = 1e300, bestPeer = 1e300;
  qint64 stall = 0;
  for (int i = 0; i < runs; ++i) {
    StallProbe probe;
    bool ended = false, ok = false;
    auto* share = new VaultsendRun(choices, newDocument);
    QObject::connect(share, &VaultsendRun::finished, [&](const VaultsendOutcome& out) {
      ended = true;
      ok = out.succeeded;
    });
    QElapsedTimer t;
    t.start();
    probe.start();
    share->start();
    waitUntil([&] { return ended; });
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    stall = std::max(stall, probe.stop());
    if (!ok) {
      std::fprintf(stderr, "the share failed\n");
      return 1;
    }
    QDir(share->workFolder()).removeRecursively();
    delete share;
    bestPeer = std::min(bestPeer, peerChain(qvtool, folder, work.path(), i));
  }
  std::printf("share at size 3 with a watermark: %.1f ms, cp -r + mogrify + qvtool add %.1f ms, ratio %.2f, worst main-thread gap %lld ms\n",
              best, bestPeer, best / bestPeer, static_cast<long long>(stall));
  MailComposer::setShared(nullptr);
  return 0;
}

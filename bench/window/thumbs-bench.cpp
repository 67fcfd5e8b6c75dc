// Times thumbnails of an archive's top folder, offscreen: every member thumbnailed through the shared
// preview queue until its picture has reached the main thread, with the worst gap of a 10 ms timer on
// the main thread meanwhile; then the same request again, cancelled after 100 ms, and how long the
// cancel took to return.
//   qv_thumbs_bench --make FOLDER COUNT   writes COUNT photos (JPEG, 1600 x 1200) into FOLDER
//   qv_thumbs_bench ARCHIVE
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "MainLoopProbe.h"
#include "core/documents/EntryPreviewImages.h"
#include "core/documents/PreviewQueue.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "platform/UserDefaults.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

namespace {

int makePhotos(const QString& folder, int count) {
  QDir().mkpath(folder);
  for (int i = 0; i < count; ++i) {
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter p(&image);
    for (int y = 0; y < 1200; y += 40)
      for (int x = 0; x < 1600; x += 40) p.fillRect(x, y, 40, 40, QColor::fromHsv((x + y + i * 7) % 360, 160, 200));
    p.end();
    if (!image.save(QString("%1/photo%2.jpg").arg(folder).arg(i, 4, 10, QChar('0')), "JPEG", 85)) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == "--make") return makePhotos(args[2], args[3].toInt());
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: qv_thumbs_bench ARCHIVE | --make FOLDER COUNT\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  QXZipArchive doc;
  if (!doc.readFromFile(args[1], "", nullptr)) return 1;
  auto load = std::make_shared<QXLoadOperation>(&doc);
  doc.performOperation(load);
  waitUntil([&] { return load->isFinished() && !doc.isBusy(); });
  QCoreApplication::processEvents();
  QXZipFolder* top = doc.rootFolder().get();
  const EntryList children = top->children();

  StallProbe probe;
  probe.start();
  QElapsedTimer clock;
  clock.start();
  PreviewQueue::updateFilePreviews(&doc, top, nullptr);
  auto pictured = [&] {
    int n = 0;
    for (const EntryPtr& e : children) n += EntryPreviewImages::hasPreviewImage(e.get());
    return n;
  };
  waitUntil([&] { return PreviewQueue::shared().operationCount() == 0; });
  QCoreApplication::processEvents();
  const double ms = clock.nsecsElapsed() / 1e6;
  const qint64 stall = probe.stop();
  std::printf("thumbnails: %d of %d members in %.1f ms\n", pictured(), int(children.size()), ms);
  std::printf("main thread worst stall: %lld ms (target 50)\n", static_cast<long long>(stall));

  EntryPreviewImages::clearAll();
  PreviewQueue::updateFilePreviews(&doc, top, nullptr);
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const auto cancelTook = PreviewQueue::cancelPendingFilePreviews();
  std::printf("cancel while previews run returned in %lld ms (target 250), %d pictures made before it\n",
              static_cast<long long>(cancelTook.count()), pictured());
  return 0;
}

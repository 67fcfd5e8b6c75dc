// Times the cloud picker over a local-folder "Dropbox" account of many files, offscreen: for each view
// (icons, list, columns) a fresh picker is shown until its listing is in, laid out and painted, then
// the view scrolls to its end. Prints each view's time and the main thread's longest gap (a 10 ms
// timer's) during the listing and during the scroll.
//   qv_picker_bench ACCOUNT_FOLDER
#include <QAbstractItemView>
#include <QApplication>
#include <QColumnView>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>

#include "../window/MainLoopProbe.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/picker/PickerModes.h"
#include "platform/UserDefaults.h"
#include "stratoline/LocalFolderService.h"
#include "ui/picker/PickerIconView.h"
#include "ui/picker/QXPickerWindowController.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_picker_bench ACCOUNT_FOLDER\n");
    return 2;
  }
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = argv[1];
  o.accountIdentifier = "bench";
  o.kindName = "Dropbox";
  auto account = Stratoline::LocalFolderService::create(o);
  QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("bench", account);
  const char* names[] = {"icons", "list", "columns"};
  for (int view = 0; view < 3; ++view) {
    UserDefaults::standard().setInteger(CloudPickerState::kViewTypeKey, view);
    // The settings file is written (and flushed to disk) now, not by the store's own timer inside the
    // measured listing: what a slow disk makes of that flush is the store's, not the picker's.
    UserDefaults::standard().synchronize();
    QElapsedTimer opening;
    opening.start();
    QXPickerWindowController picker;
    const qint64 built = opening.elapsed();
    picker.setPickerCloudServiceName("Dropbox");
    picker.setCloudIdentifier("bench");
    picker.setPickerStyleMask(picker::kModeAddFiles);
    QAbstractItemView* shown = view == 0 ? static_cast<QAbstractItemView*>(picker.iconView())
                               : view == 1 ? static_cast<QAbstractItemView*>(picker.listView())
                                           : static_cast<QAbstractItemView*>(picker.treeView());
    StallProbe probe;
    probe.start();
    QElapsedTimer clock;
    clock.start();
    picker.pickerWindow()->show();
    picker.state().changeCloudService("Dropbox");
    picker.pickerWindow()->repaint();
    const qint64 opened = opening.elapsed();
    waitUntil([&] { return picker.state().model()->isRootListed(); });
    if (view == 0) {  // the grid is laid out in batches: until its last item has its place
      auto* model = picker.state().model();
      waitUntil([&] { return model->rowCount() == 0 || shown->visualRect(model->index(model->rowCount() - 1, 0)).isValid(); });
    }
    shown->viewport()->repaint();
    QCoreApplication::processEvents();
    const qint64 listed = clock.elapsed();
    const qint64 listStall = probe.stop();
    probe.start();
    clock.restart();
    const int rows = picker.state().model()->rowCount();
    if (view == 2) {
      auto* columns = picker.treeView();
      if (!columns->findChildren<QAbstractItemView*>().isEmpty()) {
        QAbstractItemView* first = columns->findChildren<QAbstractItemView*>().first();
        first->scrollToBottom();
        first->viewport()->repaint();
      }
    } else {
      shown->scrollToBottom();
      shown->viewport()->repaint();
    }
    QCoreApplication::processEvents();
    const qint64 scrolled = clock.elapsed();
    const qint64 scrollStall = probe.stop();
    std::printf("%-8s window built in %lld ms, open and painted in %lld ms\n", names[view], static_cast<long long>(built),
                static_cast<long long>(opened));
    std::printf("%-8s rows %d  shown %lld ms (worst stall %lld ms)  scrolled to the end %lld ms (worst stall %lld ms)\n",
                names[view], rows, static_cast<long long>(listed), static_cast<long long>(listStall),
                static_cast<long long>(scrolled), static_cast<long long>(scrollStall));
    picker.pickerWindow()->hide();
  }
  return 0;
}

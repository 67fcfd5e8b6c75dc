// What the cloud tests share: waiting with the event loop running (the services answer on their own
// threads and hand the answers to the main thread), and a local-folder account of a given kind in a
// folder of the test.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

#include "stratoline/LocalFolderService.h"

namespace qvcloud {

// Runs the event loop until done() or the timeout; false on the timeout.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

// A signed-in local-folder account over the folder (made when missing); kind "Dropbox" makes its
// class name "DropboxService".
inline std::shared_ptr<Stratoline::LocalFolderService> LocalAccount(const QString& folder, const char* kind = "Dropbox") {
  Stratoline::LocalFolderService::Options options;
  options.accountFolder = folder.toStdString();
  options.kindName = kind;
  return Stratoline::LocalFolderService::create(options);
}

}  // namespace qvcloud

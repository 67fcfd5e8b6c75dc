// What the cloud tests share: waiting with the event loop running (the services answer on their own
// threads and hand the answers to the main thread), a local-folder account of a given kind in a
// folder of the test, and rclone's webdav server of a folder as a remote and as an account.
#pragma once

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <optional>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

#include "core/cloud/QXPickerItem.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "stratoline/CloudServiceFactory.h"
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

namespace qvcloud {

// A file of one byte at the path, its folders made.
inline void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
}

// A signed-in local-folder "Dropbox" account of the files (paths inside it), registered under the
// identifier "acct1".
inline std::shared_ptr<Stratoline::LocalFolderService> FilledAccount(const QString& folder, const QStringList& files) {
  for (const QString& rel : files) Touch(folder + "/" + rel);
  auto account = LocalAccount(folder);
  quova::QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("acct1", account);
  return account;
}

}  // namespace qvcloud

namespace qvcloud {

// Starts `rclone serve webdav` of the folder on 127.0.0.1 and writes an rclone configuration file with
// the remote "dav" of it; false (with the server's output) when it did not start.
inline bool StartWebdav(QProcess& server, const QString& served, const QString& configFile, QString* output) {
  server.setProcessChannelMode(QProcess::MergedChannels);
  server.start("rclone", {"serve", "webdav", served, "--addr", "127.0.0.1:0", "--config", "/dev/null"});
  if (!server.waitForStarted()) return false;
  QString out;
  const QRegularExpression started("started on http://127\\.0\\.0\\.1:(\\d+)");
  QRegularExpressionMatch m;
  const bool up = WaitFor([&] {
    server.waitForReadyRead(50);
    out += QString::fromUtf8(server.readAll());
    m = started.match(out);
    return m.hasMatch();
  }, 15000);
  if (output) *output = out;
  if (!up) return false;
  QFile f(configFile);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(QString("[dav]\ntype = webdav\nurl = http://127.0.0.1:%1/\nvendor = other\n").arg(m.captured(1)).toUtf8());
  return true;
}

// rclone's webdav server of a folder as the Dropbox account "dav": start() serves the folder, points
// RCLONE_CONFIG at a configuration with the remote and makes the account's service; stop() (also on
// destruction) stops rclone's daemon and the server and gives Dropbox its usual remote type again.
class WebdavAccount {
 public:
  ~WebdavAccount() { stop(); }
  // False (with the server's output) when the server did not start or the account is not signed in.
  bool start(const QString& served, const QString& configFile, QString* output) {
    if (!StartWebdav(server_, served, configFile, output)) return false;
    qputenv("RCLONE_CONFIG", configFile.toUtf8());
    Stratoline::CloudServiceFactory::setRemoteTypeForTesting(Stratoline::CloudKind::Dropbox, "webdav");
    started_ = true;
    service_ = Stratoline::CloudServiceFactory::newService(Stratoline::CloudKind::Dropbox, "dav");
    return service_ && service_->isLogin();
  }
  void stop() {
    service_.reset();
    if (started_) {
      Stratoline::CloudServiceFactory::stopRclone();
      Stratoline::CloudServiceFactory::setRemoteTypeForTesting(Stratoline::CloudKind::Dropbox, "dropbox");
      started_ = false;
    }
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      server_.waitForFinished(5000);
    }
  }
  const std::shared_ptr<Stratoline::CloudService>& service() const { return service_; }

 private:
  QProcess server_;
  std::shared_ptr<Stratoline::CloudService> service_;
  bool started_ = false;
};

}  // namespace qvcloud

namespace qvcloud {

// Path (relative to the folder) -> sha256 of every file below it.
inline QMap<QString, QByteArray> Digests(const QString& folder) {
  QMap<QString, QByteArray> out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    out[QDir(folder).relativeFilePath(path)] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
  }
  return out;
}

// The child of that name the folder lists (an empty item, after a test failure, when it has none).
inline quova::PickerItemRef ChildNamed(const quova::PickerItemRef& folder, const QString& name) {
  std::optional<quova::PickerItemRef> found;
  bool listed = false;
  folder.reloadChildren([&](QList<quova::PickerItemRef> children, QString) {
    for (const quova::PickerItemRef& c : children)
      if (c.name() == name) found = c;
    listed = true;
  });
  EXPECT_TRUE(WaitFor([&] { return listed; }, 30000));
  EXPECT_TRUE(found.has_value()) << name.toStdString();
  return found.value_or(quova::PickerItemRef());
}

// The item at a "/"-separated path of the account ("docs/a.zip"), listed folder by folder.
inline quova::PickerItemRef ItemAt(const std::shared_ptr<Stratoline::CloudService>& service, const QString& relative) {
  quova::PickerItemRef at = quova::PickerItemRef::initWithCloudService(service);
  for (const QString& part : relative.split('/')) at = ChildNamed(at, part);
  return at;
}

}  // namespace qvcloud

// Local removal walks the folder with openat and unlinkat, never following a link; each step's result is
// posted back to the main thread, where the next step starts.
#include "core/deletion/QXScheduleForDeletionOperation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/cloud/CloudFileRecord.h"
#include "core/cloud/CloudItemLookup.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "stratoline/CloudError.h"

namespace quova {
namespace {

std::atomic<int> g_running{0};

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Removes what `dfd`/`name` holds, a folder with its contents: nothing is followed, and a folder on
// another device than `device` is left. The first problem is kept in `reason`.
void removeAt(int dfd, const char* name, dev_t device, QString& reason) {
  struct stat st {};
  if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT && reason.isEmpty()) reason = systemText(errno);
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (::unlinkat(dfd, name, 0) != 0 && errno != ENOENT && reason.isEmpty()) reason = systemText(errno);
    return;
  }
  if (st.st_dev != device) {
    if (reason.isEmpty()) reason = QXScheduleForDeletionOperation::otherFileSystemText();
    return;
  }
  const int fd = ::openat(dfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (reason.isEmpty()) reason = systemText(errno);
    return;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    ::close(fd);
    if (reason.isEmpty()) reason = QXScheduleForDeletionOperation::replacedText();
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    if (reason.isEmpty()) reason = systemText(errno);
    return;
  }
  QList<QByteArray> names;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names << QByteArray(e->d_name);
  }
  for (const QByteArray& child : names) removeAt(::dirfd(dir), child.constData(), device, reason);
  ::closedir(dir);
  if (::unlinkat(dfd, name, AT_REMOVEDIR) != 0 && errno != ENOENT && reason.isEmpty()) reason = systemText(errno);
}

}  // namespace

struct QXScheduleForDeletionOperation::Run {
  QList<QXScheduleForDeletionTaskItem> items;
  qsizetype next = 0;
  Failures failed;
  std::function<void(const Failures&)> done;
};

QXScheduleForDeletionOperation::QXScheduleForDeletionOperation(ServiceFor serviceFor, Reachable reachable, QObject* parent)
    : QObject(parent), serviceFor_(std::move(serviceFor)), reachable_(std::move(reachable)) {}

QXScheduleForDeletionOperation::~QXScheduleForDeletionOperation() = default;

bool QXScheduleForDeletionOperation::isRunning() { return g_running.load() > 0; }

QString QXScheduleForDeletionOperation::removeLocal(const QXScheduleForDeletionTaskItem& item) {
  const QFileInfo info(item.fullPath);
  const QByteArray parent = QFile::encodeName(info.path());
  const QByteArray name = QFile::encodeName(info.fileName());
  if (name.isEmpty() || name == "." || name == "..") return systemText(EINVAL);
  const int dfd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return errno == ENOENT ? QString() : systemText(errno);
  struct stat st {};
  if (::fstatat(dfd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const int e = errno;
    ::close(dfd);
    return e == ENOENT ? QString() : systemText(e);  // already gone: done
  }
  if (item.hasIdentity() && item.identityAt(dfd, name.constData()) != item.identity()) {
    ::close(dfd);
    return replacedText();
  }
  QString reason;
  removeAt(dfd, name.constData(), st.st_dev, reason);
  ::close(dfd);
  return reason;
}

void QXScheduleForDeletionOperation::doScheduleForDeletionWithCompletionBlock(std::function<void(const Failures&)> done) {
  auto run = std::make_shared<Run>();
  run->items = QXScheduleForDeletionHelper::findScheduledItemsBeforeCurrentTime();
  run->done = std::move(done);
  ++g_running;
  step(run);
}

void QXScheduleForDeletionOperation::step(const std::shared_ptr<Run>& run) {
  if (run->next >= run->items.size()) {
    --g_running;
    if (run->done) run->done(run->failed);
    return;
  }
  const QXScheduleForDeletionTaskItem item = run->items[run->next++];
  if (item.isCloud()) {
    cloudStep(run, item);
    return;
  }
  QPointer<QXScheduleForDeletionOperation> self(this);
  QThreadPool::globalInstance()->start([self, run, item] {
    const QString reason = removeLocal(item);
    entryDone(self, run, item, reason);
  });
}

void QXScheduleForDeletionOperation::entryDone(QPointer<QXScheduleForDeletionOperation> self, std::shared_ptr<Run> run,
                                               QXScheduleForDeletionTaskItem item, QString reason) {
  MainThread::post([self, run, item, reason] {
    if (!reason.isEmpty()) run->failed.insert(item.fullPath, reason);
    if (self) {
      self->step(run);
    } else {
      --g_running;
      if (run->done) run->done(run->failed);
    }
  });
}

void QXScheduleForDeletionOperation::cloudStep(const std::shared_ptr<Run>& run, const QXScheduleForDeletionTaskItem& item) {
  QPointer<QXScheduleForDeletionOperation> self(this);
  // Every answer of this entry ends here once, on the main thread.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  auto finish = [self, run, item, answered](const QString& reason) {
    if (!answered->exchange(true)) entryDone(self, run, item, reason);
  };
  if (reachable_ && !reachable_()) return finish("No network connection.");
  const auto service = serviceFor_ ? serviceFor_(item.cloudName, item.cloudIdentifier) : nullptr;
  if (!service || !service->isLogin()) return finish("In a logged out cloud");
  CloudFileRecord record;
  record.fileId = item.entryId;
  record.parentId = item.parentId;
  record.cloud = item.cloudName;
  record.identifier = item.cloudIdentifier;
  record.displayName = item.fullPath;
  const auto silence = silence_;
  CloudItemLookup::find(
      service, record,
      [finish, silence](CloudLookupAnswer answer) {
        // The lookup's own texts are for job logs: here an item not found is one text, a silent cloud another.
        if (!answer.entry)
          return finish(answer.error == CloudItemLookup::timeOutText() ? answer.error : QString("Can not find this file."));
        MainThread::post([finish, silence, entry = answer.entry] {
          Clock::shared().performAfter(silence, [finish] { finish(CloudItemLookup::timeOutText()); });
          entry->deleteWithCompletionBlock([finish](Stratoline::CloudErrorPtr error) {
            if (!error) return finish(QString());
            finish(QString::fromStdString(error->localizedDescription.empty() ? Stratoline::CloudErrorText(error->code)
                                                                              : error->localizedDescription));
          });
        });
      },
      silence);
}

}  // namespace quova

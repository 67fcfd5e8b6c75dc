// The removal works on snapshots: the main thread hands the worker each checked file with the kept
// files of its group, and the worker reads and removes through copies (a stored cloud file gets a live
// copy with its entry), so the items the window paints are only changed back on the main thread.
#include "core/dff/DffResultsSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLocale>
#include <QThreadPool>
#include <condition_variable>
#include <mutex>

#include "core/cloud/CloudItemLookup.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"

namespace quova {

// result, originResult and task->result hold pointers to the same groups, so taking a file out of
// a group here shows in each of these lists.
DffResultsSession::DffResultsSession(std::shared_ptr<QXDuplicateFileFinderOperation> t) : task(std::move(t)) {
  result = task->result;
  originResult = result;
  for (const DffGroupPtr& g : result)
    for (const DffItemPtr& f : g->originItems) f->selected = false;
  // The ignore list takes its files out of their groups.
  for (const DffGroupPtr& g : task->result) {
    // A copy of the list, because the loop body removes files from g->items while it runs.
    const QList<DffItemPtr> files = g->items;
    for (const DffItemPtr& f : files) {
      const QString key = f->ignoreKey().toLower();
      for (const QString& entry : task->ignoreList) {
        // Both sides are lower-cased, so an entry matches whatever its case. A file without a
        // group is passed over.
        if (key != entry.toLower() || f->parent == nullptr) continue;
        ignoredItems << f;
        g->items.removeAll(f);
        // Leaving originItems too keeps an ignored file from serving as the kept duplicate in
        // removeChecked.
        g->originItems.removeAll(f);
        // One match is enough; going on would add the file to ignoredItems again for a repeated
        // entry.
        break;
      }
    }
  }
}

DffResultsSession::Check DffResultsSession::toggle(const DffGroupPtr& g, int index) {
  // An index outside the shown files changes nothing.
  if (index < 0 || index >= g->items.size()) return Check::Unchecked;
  const DffItemPtr f = g->items[index];
  if (f->selected) {
    checked.removeAll(f);
    f->selected = false;
    countChecked();
    return Check::Unchecked;
  }
  qsizetype on = 0;
  for (const DffItemPtr& i : g->items) on += i->selected ? 1 : 0;
  // With three files shown and two selected, on is 2, equal to 3 - 1, so the third is refused. A
  // group showing a single file gives 0 == 0 and is refused as well.
  if (on == g->items.size() - 1) return Check::KeepOne;
  checked << f;
  f->selected = true;
  countChecked();
  return Check::Checked;
}

void DffResultsSession::choose(int index) {
  if (index == 1 || index == 2) {
    // The list is rebuilt from the selected flags that the group sets, so flags and list agree
    // afterwards. An index other than 1, 2 or 3 leaves the selection as it is and just recounts.
    checked.clear();
    for (const DffGroupPtr& g : result) {
      if (index == 1) g->selectOlderItems();
      else g->selectNewerItems();
      for (const DffItemPtr& f : g->items)
        if (f->selected) checked << f;
    }
  } else if (index == 3) {
    uncheckAll();
  }
  countChecked();
}

void DffResultsSession::setFilter(int type) {
  filterType = type;
  result.clear();
  // Walks originResult, not result, so a group hidden by an earlier filter can come back.
  for (const DffGroupPtr& g : originResult) {
    g->filterWithType(type);
    if (!g->items.isEmpty()) result << g;
  }
  // A new filter drops the selection; otherwise a file that is no longer shown could stay checked
  // and be removed.
  uncheckAll();
}

void DffResultsSession::uncheckAll() {
  for (const DffItemPtr& f : checked) f->selected = false;
  // Goes through the full list of each group, so files hidden by the filter lose their flag too.
  for (const DffGroupPtr& g : originResult)
    for (const DffItemPtr& f : g->originItems) f->selected = false;
  checked.clear();
  countChecked();
}

// Starts from zero on each call. A checked local file of 3 MB and a cloud file of 5 MB give
// fileCount 2, fileSize 8 MB and localFileSize 3 MB.
void DffResultsSession::countChecked() {
  action = {};
  action.fileCount = checked.size();
  for (const DffItemPtr& f : checked) {
    action.fileSize += f->fileSize;
    if (!f->isCloudFile) action.localFileSize += f->fileSize;
  }
}

bool DffResultsSession::canWipe() const {
  if (checked.isEmpty()) return false;
  // A single cloud file among the checked ones rules out wiping for the whole selection.
  for (const DffItemPtr& f : checked)
    if (f->isCloudFile) return false;
  return true;
}

// SI units count in thousands: 1,500,000 bytes read as 1.5 MB, with the decimal sign of the user's
// locale.
QString DffResultsSession::formattedSize(qint64 bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

QString DffResultsSession::summary() const {
  if (checked.isEmpty()) {
    qint64 files = 0, local = 0;
    for (const DffGroupPtr& g : result)
      for (const DffItemPtr& f : g->items) {
        ++files;
        // Cloud files are in the count but not in the size, which is the space taken on local
        // disks.
        if (!f->isCloudFile) local += f->fileSize;
      }
    return QString("Showing %1 duplicate(s) occupying %2").arg(files).arg(formattedSize(local));
  }
  // Reads the stored counters, so countChecked must have run since checked last changed.
  return QString("%1 file(s) selected (%2)").arg(action.fileCount).arg(formattedSize(action.fileSize));
}

QString DffResultsSession::ignoredSummary() const {
  if (checkedIgnored.isEmpty()) return QString("Show %1 ignored file(s)").arg(ignoredItems.size());
  qint64 size = 0;
  for (const DffItemPtr& f : checkedIgnored) size += f->fileSize;
  return QString("%1 file(s) selected (%2)").arg(checkedIgnored.size()).arg(formattedSize(size));
}

namespace {
// The shown groups again after files left or came back: those of the filter that still show a file.
QList<DffGroupPtr> shown(const QList<DffGroupPtr>& origin, int type) {
  QList<DffGroupPtr> out;
  for (const DffGroupPtr& g : origin) {
    g->filterWithType(type);
    if (!g->items.isEmpty()) out << g;
  }
  return out;
}
}  // namespace

void DffResultsSession::ignoreChecked() {
  for (const DffItemPtr& f : checked) {
    // The parent pointer is also the way back: restoreChecked appends the file to that same group.
    if (f->parent) f->parent->remove(f);
    ignoredItems << f;
    f->selected = false;
  }
  action = {};
  // Must be read before checked is cleared. The sizes stay 0, since ignoring a file frees no
  // space.
  action.fileCount = checked.size();
  checked.clear();
  result = shown(originResult, filterType);
  task->updateIgnoreList(ignoredItems);
}

void DffResultsSession::toggleIgnored(const DffItemPtr& item) {
  // Selection among ignored files lives in this list alone; the selected flag and the action
  // counters are not touched.
  if (checkedIgnored.contains(item)) checkedIgnored.removeAll(item);
  else checkedIgnored << item;
}

void DffResultsSession::restoreChecked() {
  for (const DffItemPtr& f : checkedIgnored) {
    // The file returns unchecked, since its flag was cleared before it entered ignoredItems. The
    // groups are filtered again below so that it shows up where the filter allows.
    if (f->parent) f->parent->append(f);
    ignoredItems.removeAll(f);
  }
  checkedIgnored.clear();
  result = shown(originResult, filterType);
  task->updateIgnoreList(ignoredItems);
}

// Adds whatever action holds at the moment, so a second call for the same action would count it
// twice.
void DffResultsSession::addActionToSession() {
  session.fileCount += action.fileCount;
  session.fileSize += action.fileSize;
  session.localFileSize += action.localFileSize;
}

int DffResultsSession::conclusionHeight(bool usedTrash, bool equal) {
  if (usedTrash) return equal ? 310 : 420;
  return equal ? 320 : 410;
}

void DffResultsSession::closing() {
  // Without an action the results file stays in place and no refresh is posted.
  if (!hasTakenAction) return;
  QFile::remove(task->resultPath());
  NotificationCenter::defaultCenter().post(kRefreshNotification, task->bgtFile);
}

// ---- removal ----

namespace {

// The defaults stand for a file that could not be examined: not regular, and a size of -1 that
// equals no real file size.
struct Stat {
  bool regular = false;
  dev_t dev = 0;
  ino_t ino = 0;
  qint64 size = -1;
};

Stat statOf(const QString& path) {
  struct stat st{};
  Stat s;
  // lstat does not follow a symbolic link, so a link is reported as not regular and cannot pass
  // for a second copy of its target.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return s;
  s.regular = S_ISREG(st.st_mode);
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  return s;
}

// Turns a callback interface into a blocking call, for worker threads. The callback has to be
// called at some point, or the wait does not end. T needs a default constructor.
template <typename T>
T waitFor(const std::function<void(std::function<void(T)>)>& start) {
  struct W {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    T value{};
  };
  // Shared with the callback, so a late or repeated answer still finds valid memory after this
  // function has returned.
  auto w = std::make_shared<W>();
  // Called without holding the lock, so start may answer at once on this same thread without a
  // deadlock.
  start([w](T v) {
    std::lock_guard lock(w->m);
    if (w->done) return;
    w->value = std::move(v);
    w->done = true;
    w->cv.notify_all();
  });
  std::unique_lock lock(w->m);
  // The predicate covers an answer that came before the wait began, as well as spurious wake-ups.
  w->cv.wait(lock, [&] { return w->done; });
  return w->value;
}

// A copy of the item, made on the main thread, for the worker to read and remove through.
std::shared_ptr<QXDFFItem> copyOf(const DffItemPtr& item) {
  auto copy = std::make_shared<QXDFFItem>(*item);
  // The copy is detached from the group, so work on it does not lead back to objects the window
  // uses.
  copy->parent = nullptr;
  copy->partialData.reset();
  return copy;
}

// The copy made readable: a stored cloud file gets its live entry (on the worker).
std::shared_ptr<QXDFFItem> readable(const std::shared_ptr<QXDFFItem>& copy, const DffRunHost& host, QString* why) {
  // An entry already present is reused without a new lookup. On failure the result is null, and
  // why, which may be null, receives the message.
  if (copy->isCloudFile && !copy->cloudEntry) {
    const QString message = DffRemovalCheck::resolve(*copy, host);
    if (!message.isEmpty()) {
      if (why) *why = message;
      return nullptr;
    }
  }
  return copy;
}

}  // namespace

QString DffRemovalCheck::resolve(QXDFFItem& item, const DffRunHost& host) {
  const CloudFileRecord r{item.recordValue("cloudFileId"), item.recordValue("cloudFilePID"), item.recordValue("cloudFileCloud"),
                          item.recordValue("cloudIdentifier"), item.recordValue("cloudFileDisplayName")};
  auto service = host.serviceFor ? host.serviceFor(r) : nullptr;
  // Checked before the lookup, so a logged-out account gets its own message and no request is
  // made.
  if (!service || !service->isLogin()) return QStringLiteral("In a logged out cloud");
  const CloudLookupAnswer a = waitFor<CloudLookupAnswer>([&](std::function<void(CloudLookupAnswer)> give) {
    CloudItemLookup::find(service, r, std::move(give));
  });
  auto file = Stratoline::AsCloudFile(a.entry);
  // Reached when nothing was found or the entry is not a file. The item is filled in below this
  // point, so a failed lookup leaves it unchanged.
  if (!file) return a.error.isEmpty() ? QStringLiteral("File not found") : a.error;
  item.cloudEntry = file;
  item.cloudService = service;
  item.cloudName = r.cloud;
  item.cloudDisplayName = r.displayName;
  return {};
}

bool DffRemovalCheck::sameContent(const QXDFFItem& a, const QXDFFItem& b) {
  // Different sizes settle it without reading. Two empty files are equal, as the loop does not
  // run.
  if (a.fileSize != b.fileSize) return false;
  for (qint64 at = 0; at < a.fileSize; at += kDffChunkSize) {
    // The last piece may be shorter: a file of two and a half chunks takes three reads, the third
    // of half a chunk.
    const qint64 n = qMin(kDffChunkSize, a.fileSize - at);
    const auto x = a.readRange(at, n);
    // A range that cannot be read counts as a difference, so in doubt the file is kept.
    if (!x) return false;
    const auto y = b.readRange(at, n);
    if (!y || *x != *y) return false;
  }
  return true;
}

bool DffRemovalCheck::stillDuplicated(const DffItemPtr& file, const QList<DffItemPtr>& kept) {
  Stat self;
  if (!file->isCloudFile) {
    self = statOf(file->filePath);
    // The size on disk now must equal the recorded one; a file changed in size, gone or replaced
    // by a link is not removed.
    if (!self.regular || self.size != file->fileSize) return false;
  } else if (!file->cloudEntry || file->cloudEntry->fileSize().value_or(-1) != file->fileSize) {
    return false;
  }
  for (const DffItemPtr& k : kept) {
    if (!k->isCloudFile) {
      const Stat other = statOf(k->filePath);
      if (!other.regular || other.size != file->fileSize) continue;
      // Same device and inode means a hard link to the very same data, which is no independent
      // copy.
      if (!file->isCloudFile && other.dev == self.dev && other.ino == self.ino) continue;
      // The same path listed twice is one file, not a duplicate.
      if (!file->isCloudFile && k->filePath == file->filePath) continue;
    } else if (file->isCloudFile && k->cloudEntry && file->cloudService && k->cloudService &&
               k->cloudEntry->entryId() == file->cloudEntry->entryId() &&
               k->cloudService->getAccountIdentifier() == file->cloudService->getAccountIdentifier()) {
      continue;
    }
    if (sameContent(*file, *k)) return true;
  }
  return false;
}

void DffResultsSession::removeChecked(Removal how, std::function<void(QList<DffRemoval>)> done) {
  // While a removal runs, a further call is dropped and its done is not called.
  if (removing_) return;
  removing_ = true;
  if (how == Removal::Trash) hasUsedTrash = true;
  struct Job {
    DffItemPtr file;  // the window's item: only its pointer leaves the main thread
    std::shared_ptr<QXDFFItem> copy;
    QList<std::shared_ptr<QXDFFItem>> kept;
  };
  QList<Job> jobs;
  for (const DffItemPtr& f : checked) {
    Job j{f, copyOf(f), {}};
    if (f->parent)
      for (const DffItemPtr& k : f->parent->originItems)
        if (k != f && !k->selected) j.kept << copyOf(k);
    jobs << j;
  }
  const DffRunHost host = DffRunHost::shared();
  // The worker does not touch this; it passes it on to the main thread, where life tells whether
  // the session still exists.
  QThreadPool::globalInstance()->start([this, life = std::weak_ptr<int>(life_), jobs, how, host,
                                        done = std::move(done)]() mutable {
    QList<DffRemoval> outcomes;
    for (const Job& j : jobs) {
      DffRemoval o{j.file, false, {}};
      QString why;
      auto file = readable(j.copy, host, &why);
      QList<DffItemPtr> kept;
      for (const auto& k : j.kept)
        if (auto r = readable(k, host, nullptr)) kept << r;
      if (!file) {
        o.reason = "Not removed: " + why;
      } else if (!DffRemovalCheck::stillDuplicated(file, kept)) {
        o.reason = notRemovedText();
      } else if (!file->isCloudFile) {
        if (how == Removal::Trash) {
          o.removed = Workspace::moveToTrash(file->filePath);
          if (!o.removed) o.reason = QStringLiteral("Not removed: it could not be moved to the Trash.");
        } else {
          o.removed = ::unlink(QFile::encodeName(file->filePath).constData()) == 0;
          if (!o.removed) o.reason = QStringLiteral("Not removed: it could not be deleted.");
        }
      } else {
        const QString error = waitFor<QString>([&](std::function<void(QString)> give) {
          file->cloudEntry->deleteWithCompletionBlock([give](Stratoline::CloudErrorPtr e) {
            give(e ? QString::fromStdString(e->localizedDescription) : QString());
          });
        });
        o.removed = error.isEmpty();
        if (!o.removed) o.reason = "Not removed: " + error;
      }
      outcomes << o;
    }
    MainThread::post([this, life, outcomes, done = std::move(done)] {
      // Must come before any use of a member, as the session may be gone by now.
      if (life.expired()) return;
      action = {};
      for (const DffRemoval& o : outcomes) {
        // Cleared for files that stayed too, because checked is emptied below and flag and list
        // must agree.
        o.item->selected = false;
        if (!o.removed) continue;
        if (o.item->parent) o.item->parent->remove(o.item);
        ++action.fileCount;
        action.fileSize += o.item->fileSize;
        if (!o.item->isCloudFile) action.localFileSize += o.item->fileSize;
      }
      checked.clear();
      result = shown(originResult, filterType);
      // Reset before done runs, so done sees the final lists and counters and may start another
      // removal.
      removing_ = false;
      if (done) done(outcomes);
    });
  });
}

}  // namespace quova

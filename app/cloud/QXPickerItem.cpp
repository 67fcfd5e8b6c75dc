// The service's answers come on its completion threads and are handed to the main thread here.
#include "cloud/QXPickerItem.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <iterator>
#include <limits>

#include "platform/MainThread.h"
#include "treeloom/NCloudFile.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NCloudRoot.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/NLocalFolder.h"

namespace quova {
namespace {

// Turns a cloud entry, an account root or a path on disk into one kind of item, told apart by
// which fields are set: localPath_ for a disk item, entry_ for a cloud entry, neither for a root.
// The cloud calls start on the entry or service, build their result inside the completion block
// and pass it on through MainThread::post. A root has no folder at hand, so listing, lookup and
// folder creation first load the known root folder and then go on as for any other folder. Blocks
// capture the shared service, never the item, so an item may be gone before its answer comes.
void deliver(std::function<void(QList<QXPickerItem>, QString)> done, QList<QXPickerItem> items, QString error) {
  MainThread::post([done = std::move(done), items = std::move(items), error = std::move(error)] { done(items, error); });
}

// A null error gives a null text, and callers of the listing read an empty text as success.
QString errorText(const Stratoline::CloudErrorPtr& e) {
  return e ? QString::fromStdString(e->localizedDescription) : QString();
}

using Prepare = std::function<void(QList<QXPickerItem>&)>;

// The block holds the service so that each child item can be given it and so that it lives until
// the listing answers. Sorting and prepare run on the thread that calls the block, before the list
// is handed over. After an error the list stays empty and prepare is not called.
void listFolder(const std::shared_ptr<Stratoline::CloudFolder>& folder,
                const std::shared_ptr<Stratoline::CloudService>& service,
                std::function<void(QList<QXPickerItem>, QString)> done, Prepare prepare) {
  folder->listWithCompletionBlock([service, done = std::move(done), prepare = std::move(prepare)](
                                      std::vector<std::shared_ptr<Stratoline::CloudEntry>> entries, Stratoline::CloudErrorPtr error) mutable {
    QList<QXPickerItem> items;
    if (!error) {
      // Byte order of the UTF-8 names: std::string compares its chars as unsigned.
      std::erase(entries, nullptr);
      // Null entries have to be gone by now, since the comparison dereferences both sides. The
      // sort is stable: entries with equal names keep the order in which the service listed them.
      std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
      items.reserve(qsizetype(entries.size()));
      for (auto& e : entries) items << QXPickerItem(e, service);
      if (prepare) prepare(items);
    }
    deliver(std::move(done), std::move(items), errorText(error));
  });
}

}  // namespace

// The name starts as the entry's own and may later be changed with setName(), which leaves the
// entry alone. The image key is drawn at random rather than derived from the entry, so two items
// made over the same entry get separate keys. A null entry leaves both empty, and with a service
// the result is then the same as a root.
QXPickerItem::QXPickerItem(std::shared_ptr<Stratoline::CloudEntry> entry, std::shared_ptr<Stratoline::CloudService> service)
    : entry_(std::move(entry)), service_(std::move(service)) {
  if (entry_) {
    name_ = QString::fromStdString(entry_->name());
    imageUID_ = QString("-%1").arg(QRandomGenerator::global()->bounded(std::numeric_limits<int>::max()));
  }
}

QXPickerItem QXPickerItem::initWithCloudService(std::shared_ptr<Stratoline::CloudService> service) {
  QXPickerItem root;
  root.service_ = std::move(service);
  return root;
}

// The path must not be empty, because isLocal() tests just that and the item would pass for a
// root. A path that ends in a slash gets an empty name: fileName() takes what follows the last
// slash, so "/a/b/" gives "" and "/a/b" gives "b".
QXPickerItem QXPickerItem::initWithLocalPath(const QString& path, bool isFolder) {
  QXPickerItem item;
  item.localPath_ = path;
  item.localFolder_ = isFolder;
  item.name_ = QFileInfo(path).fileName();
  return item;
}

// A local size is read from the disk at each call, so it follows changes to the file. For a cloud
// entry, one that is no file and a file whose size is unknown both give 0.
int64_t QXPickerItem::size() const {
  if (isLocal()) return localFolder_ ? 0 : QFileInfo(localPath_).size();
  auto file = Stratoline::AsCloudFile(entry_);
  return file ? file->fileSize().value_or(0) : 0;
}

double QXPickerItem::modificationTime() const {
  if (isLocal()) {
    const QDateTime t = QFileInfo(localPath_).lastModified();
    // The conversion to double comes before the division, which keeps the milliseconds:
    // 1700000000500 ms gives 1700000000.5.
    return t.isValid() ? double(t.toMSecsSinceEpoch()) / 1000 : 0;
  }
  return entry_ ? entry_->modifiedDate().value_or(0) : 0;
}

QString QXPickerItem::transformedByteCount(std::optional<int64_t> bytes) {
  if (!bytes) return {};
  static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB", "NB", "DB"};
  constexpr int last = int(std::size(units)) - 1;
  double value = double(*bytes);
  int unit = 0;
  // The strict comparison leaves exactly 1024 in its unit, and the bound on unit keeps the index
  // inside the table. For 1048577 bytes the value goes to 1024.001 KB, still above 1024, and then
  // to 1.000001, which prints as "1.0 MB"; 1048576 stops at "1024 KB".
  while (value > 1024 && unit < last) {
    value /= 1024;
    ++unit;
  }
  // The cast cuts the fraction off instead of rounding: 2047 bytes are 1.999 KB and print as "1
  // KB".
  if (unit < 2) return QString::asprintf("%lld %s", static_cast<long long>(value), units[unit]);
  return QString::asprintf("%.1f %s", value, units[unit]);
}

// A cloud file of unknown size shows "0 B", since size() has already turned the missing value into
// 0.
QString QXPickerItem::formattedFileSize() const { return isLeaf() ? transformedByteCount(size()) : QString("--"); }

// Each call makes a separate node. The result is null for an item with neither a local path nor a
// service, such as a default-made one, so callers have to check it.
std::shared_ptr<Treeloom::NItem> QXPickerItem::innerItem() const {
  if (isLocal()) {
    // encodeName() gives the path in the encoding of the file system, which need not be what
    // toStdString() alone would give.
    const std::string path = QFile::encodeName(localPath_).toStdString();
    if (localFolder_) return std::make_shared<Treeloom::NLocalFolder>(path);
    return std::make_shared<Treeloom::NLocalFile>(path);
  }
  if (!service_) return nullptr;
  if (!entry_) return std::make_shared<Treeloom::NCloudRoot>(service_);
  // The path holds the entry's own name without the folders above it, and uses that name even
  // after setName(). The entry handed over beside it is what ties the node to the right object.
  const std::string path = "/" + entry_->name();
  if (auto file = Stratoline::AsCloudFile(entry_)) {
    auto node = std::make_shared<Treeloom::NCloudFile>(path, file, service_);
    // A download writes the file under the name the application uses (checked and cleaned).
    if (!name_.isEmpty() && name_.toStdString() != entry_->name()) node->_downloadName = name_.toStdString();
    return node;
  }
  return std::make_shared<Treeloom::NCloudFolder>(path, Stratoline::AsCloudFolder(entry_), service_);
}

QString QXPickerItem::entryId() const { return entry_ ? QString::fromStdString(entry_->entryId()) : QString(); }

QString QXPickerItem::parentId() const {
  if (!entry_) return {};
  const auto p = entry_->parent();
  return p ? QString::fromStdString(p->entryId()) : QString();
}

// Going up step by step ends by itself: "/a/b" gives "/a", then "/", whose absolute path equals
// itself and so gives none. For a cloud entry the new item takes the folder's own name and keeps
// this item's service.
std::optional<QXPickerItem> QXPickerItem::parent() const {
  if (isLocal()) {
    const QFileInfo info(localPath_);
    const QString folder = info.absolutePath();
    if (folder == info.absoluteFilePath()) return std::nullopt;  // "/"
    return initWithLocalPath(folder, true);
  }
  auto folder = entry_ ? entry_->parent() : nullptr;
  if (!folder) return std::nullopt;
  return QXPickerItem(std::move(folder), service_);
}

void QXPickerItem::reloadChildren(std::function<void(QList<QXPickerItem>, QString)> done) const {
  reloadChildren(std::move(done), nullptr);
}

void QXPickerItem::reloadChildren(std::function<void(QList<QXPickerItem>, QString)> done,
                                  std::function<void(QList<QXPickerItem>&)> prepare) const {
  // Items made by initWithLocalPath() have no service, so they end here too, with an error text.
  if (!service_) {
    deliver(std::move(done), {}, "No cloud service.");
    return;
  }
  if (entry_) {
    auto folder = Stratoline::AsCloudFolder(entry_);
    // An entry that is no folder answers like an empty folder: no children and no error text.
    if (!folder) {
      deliver(std::move(done), {}, QString());
      return;
    }
    listFolder(folder, service_, std::move(done), std::move(prepare));
    return;
  }
  auto service = service_;
  service_->loadKnownFolderWithKey(Stratoline::kKnownFolderRoot,
                                   [service, done = std::move(done), prepare = std::move(prepare)](
                                       std::shared_ptr<Stratoline::CloudFolder> root, Stratoline::CloudErrorPtr error) mutable {
                                     // The folder decides, not the error. If neither arrives, the
                                     // fixed text keeps the caller from taking the empty list for
                                     // an empty folder.
                                     if (!root) {
                                       deliver(std::move(done), {}, error ? errorText(error) : QString("No root folder."));
                                       return;
                                     }
                                     listFolder(root, service, std::move(done), std::move(prepare));
                                   });
}

void QXPickerItem::loadChildWithName(const QString& name,
                                     std::function<void(std::optional<QXPickerItem>, long, QString)> done) const {
  // These cases return without calling done, so a caller must not wait for an answer on them.
  if (isLocal() || isLeaf() || !service_) return;
  auto service = service_;
  // Both lookup paths end here. A node with an empty text gives the child and 0; no node and an
  // empty text give none and 0, meaning the name is not there; a text of any length gives
  // kLookupFailed.
  auto answer = [service, done = std::move(done)](std::shared_ptr<Treeloom::NItem> node, std::string text) mutable {
    std::optional<QXPickerItem> child;
    std::shared_ptr<Stratoline::CloudEntry> entry;
    if (auto file = std::dynamic_pointer_cast<Treeloom::NCloudFile>(node)) entry = file->Entry();
    else if (auto folder = std::dynamic_pointer_cast<Treeloom::NCloudFolder>(node)) entry = folder->Entry();
    if (entry) child = QXPickerItem(std::move(entry), service);
    const long code = text.empty() ? 0 : kLookupFailed;
    MainThread::post([done = std::move(done), child = std::move(child), code, t = QString::fromStdString(text)] {
      if (done) done(child, code, t);
    });
  };
  const std::string wanted = name.toStdString();
  if (entry_) {
    auto node = std::make_shared<Treeloom::NCloudFolder>("/" + entry_->name(), Stratoline::AsCloudFolder(entry_), service_);
    // The callback captures the node itself, which keeps it alive until the lookup has answered;
    // the local pointer ends with this function.
    node->LoadChild(wanted, [node, answer = std::move(answer)](std::shared_ptr<Treeloom::NItem> found, std::string text) mutable {
      answer(std::move(found), std::move(text));
    });
    return;
  }
  // An account's top folder is looked up first.
  service_->loadKnownFolderWithKey(
      Stratoline::kKnownFolderRoot,
      [service, wanted, answer = std::move(answer)](std::shared_ptr<Stratoline::CloudFolder> root, Stratoline::CloudErrorPtr error) mutable {
        if (!root) {
          const std::string text = error ? error->localizedDescription : std::string("No root folder.");
          // An empty text would reach the caller as code 0, "no such child", so a failure without
          // a description is given a text here.
          answer(nullptr, text.empty() ? std::string("No root folder.") : text);
          return;
        }
        auto node = std::make_shared<Treeloom::NCloudFolder>(std::string(), root, service);
        node->LoadChild(wanted, [node, answer = std::move(answer)](std::shared_ptr<Treeloom::NItem> found, std::string text) mutable {
          answer(std::move(found), std::move(text));
        });
      });
}

// This item keeps its old name and entry pointer. The caller gets a new item over the entry the
// service returned, with a new image key, and has to replace the old one itself.
void QXPickerItem::rename(const QString& name,
                          std::function<void(std::optional<QXPickerItem>, long, QString)> done) const {
  if (!entry_ || !service_) {
    MainThread::post([done = std::move(done)] { done(std::nullopt, Stratoline::kCSErrorNotFound, "No cloud entry."); });
    return;
  }
  auto service = service_;
  entry_->renameToName(name.toStdString(), [service, done = std::move(done)](std::shared_ptr<Stratoline::CloudEntry> renamed,
                                                                             Stratoline::CloudErrorPtr error) mutable {
    std::optional<QXPickerItem> item;
    long code = 0;
    QString text;
    // Success takes both no error and a returned entry. If both are missing, the answer is
    // kCSErrorOperationFailed with the text that belongs to that code.
    if (error || !renamed) {
      code = error ? error->code : Stratoline::kCSErrorOperationFailed;
      text = error ? errorText(error) : QString::fromStdString(Stratoline::CloudErrorText(code));
    } else {
      item = QXPickerItem(std::move(renamed), service);
    }
    MainThread::post([done = std::move(done), item = std::move(item), code, text] { done(item, code, text); });
  });
}

void QXPickerItem::createNewSubFolder(const QString& name,
                                      std::function<void(std::optional<QXPickerItem>, long, QString)> done) const {
  // All outcomes of the creation pass through this one step. An item is made only if the code is 0
  // and the new folder is a cloud node that has its entry.
  auto finish = [service = service_, done = std::move(done)](std::shared_ptr<Treeloom::NFolder> made, int64_t code,
                                                             std::string text) mutable {
    std::optional<QXPickerItem> item;
    if (code == 0)
      if (auto cloud = std::dynamic_pointer_cast<Treeloom::NCloudFolder>(made); cloud && cloud->Entry())
        item = QXPickerItem(cloud->Entry(), service);
    MainThread::post([done = std::move(done), item = std::move(item), code, t = QString::fromStdString(text)] {
      done(item, long(code), t);
    });
  };
  if (isLocal() || isLeaf() || !service_) {
    finish(nullptr, int64_t(Stratoline::kCSErrorNotFound), std::string("No cloud folder."));
    return;
  }
  const std::string folderName = name.toStdString();
  if (entry_) {
    auto node = std::make_shared<Treeloom::NCloudFolder>("/" + entry_->name(), Stratoline::AsCloudFolder(entry_), service_);
    node->CreateSubFolder(folderName, [node, finish = std::move(finish)](std::shared_ptr<Treeloom::NFolder> made, int64_t code,
                                                                         std::string text) mutable { finish(made, code, text); });
    return;
  }
  // An account's top folder is looked up first.
  auto service = service_;
  service_->loadKnownFolderWithKey(
      Stratoline::kKnownFolderRoot,
      [service, folderName, finish = std::move(finish)](std::shared_ptr<Stratoline::CloudFolder> root, Stratoline::CloudErrorPtr error) mutable {
        if (!root) {
          const long code = error ? error->code : Stratoline::kCSErrorNotFound;
          // Only kCSErrorInvalidAccount passes through, so the caller can still tell that case;
          // any other failure to load the top folder, or a missing error, becomes
          // kCSErrorNotFound.
          finish(nullptr, int64_t(code == Stratoline::kCSErrorInvalidAccount ? code : long(Stratoline::kCSErrorNotFound)),
                 errorText(error).toStdString());
          return;
        }
        auto node = std::make_shared<Treeloom::NCloudFolder>(std::string(), root, service);
        node->CreateSubFolder(folderName, [node, finish = std::move(finish)](std::shared_ptr<Treeloom::NFolder> made, int64_t code,
                                                                             std::string text) mutable { finish(made, code, text); });
      });
}

void QXPickerItem::remove(std::function<void(long, QString)> done) const {
  if (!entry_) {
    MainThread::post([done = std::move(done)] { done(Stratoline::kCSErrorFolderRefused, "An account cannot be deleted."); });
    return;
  }
  entry_->deleteWithCompletionBlock([done = std::move(done)](Stratoline::CloudErrorPtr error) mutable {
    // No error counts as success and gives 0 with a null text.
    const long code = error ? error->code : 0;
    const QString text = errorText(error);
    MainThread::post([done = std::move(done), code, text] { done(code, text); });
  });
}

void QXPickerItem::getLink(std::function<void(QString)> done) const {
  if (!entry_) {
    MainThread::post([done = std::move(done)] { done(QString()); });
    return;
  }
  entry_->loadSharableLinkWithCompletionBlock([done = std::move(done)](std::string link, Stratoline::CloudErrorPtr error) mutable {
    QString answer;
    // The key travels in the same string as a link would, so callers have to compare against it
    // before using the answer as a link. Other errors leave the answer null, which looks the same
    // as an entry without a link.
    if (error && error->code == Stratoline::kCSErrorEmailNotVerified)
      answer = "kCopyLinkToPasteboardEmailNotVerified";
    else if (!error)
      answer = QString::fromStdString(link);
    MainThread::post([done = std::move(done), answer] { done(answer); });
  });
}

}  // namespace quova

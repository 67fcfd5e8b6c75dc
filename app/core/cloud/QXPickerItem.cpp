// The service's answers come on its completion threads and are handed to the main thread here, where
// the item's lists change.
#include "core/cloud/QXPickerItem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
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

void deliver(std::function<void(QList<PickerItemRef>, QString)> done, QList<PickerItemRef> items, QString error) {
  MainThread::post([done = std::move(done), items = std::move(items), error = std::move(error)] { done(items, error); });
}

QString errorText(const Stratoline::CloudErrorPtr& e) {
  return e ? QString::fromStdString(e->localizedDescription) : QString();
}

using Prepare = std::function<void(QList<PickerItemRef>&)>;

void listFolder(const std::shared_ptr<Stratoline::CloudFolder>& folder,
                const std::shared_ptr<Stratoline::CloudService>& service,
                std::function<void(QList<PickerItemRef>, QString)> done, Prepare prepare) {
  folder->listWithCompletionBlock([service, done = std::move(done), prepare = std::move(prepare)](
                                      std::vector<std::shared_ptr<Stratoline::CloudEntry>> entries, Stratoline::CloudErrorPtr error) mutable {
    QList<PickerItemRef> items;
    if (!error) {
      // Byte order of the UTF-8 names: std::string compares its chars as unsigned.
      std::erase(entries, nullptr);
      std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
      items.reserve(qsizetype(entries.size()));
      for (auto& e : entries) items << PickerItemRef(e, service);
      if (prepare) prepare(items);
    }
    deliver(std::move(done), std::move(items), errorText(error));
  });
}

QString randomImageUID() { return QString("-%1").arg(QRandomGenerator::global()->bounded(std::numeric_limits<int>::max())); }

}  // namespace

// ---- the item ----

QXPickerItem::QXPickerItem() {
  if (auto* app = QCoreApplication::instance(); app && thread() != app->thread()) moveToThread(app->thread());
}

QXPickerItem::~QXPickerItem() = default;

void QXPickerItem::setChildren(std::optional<QList<PickerItemRef>> children, const PickerItemRef& self) {
  if (children)
    for (const PickerItemRef& c : *children) c.d_->oldParent_ = self.d_;
  children_ = std::move(children);
  emit childrenChanged();
}

void QXPickerItem::listLocalFolder(const PickerItemRef& self) {
  const QFileInfoList infos =
      QDir(localPath_).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
  std::vector<std::pair<QByteArray, QFileInfo>> named;
  named.reserve(size_t(infos.size()));
  for (const QFileInfo& info : infos) named.emplace_back(info.fileName().toUtf8(), info);
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<PickerItemRef> kids;
  kids.reserve(qsizetype(named.size()));
  for (const auto& [name, info] : named) kids << PickerItemRef::initWithLocalPath(info.filePath(), info.isDir());
  setChildren(std::move(kids), self);
}

// ---- the handle ----

PickerItemRef::PickerItemRef() : d_(new QXPickerItem) {}

PickerItemRef::PickerItemRef(std::shared_ptr<Stratoline::CloudEntry> entry, std::shared_ptr<Stratoline::CloudService> service)
    : d_(new QXPickerItem) {
  d_->entry_ = std::move(entry);
  d_->service_ = std::move(service);
  if (d_->entry_) {
    d_->name_ = QString::fromStdString(d_->entry_->name());
    d_->imageUID_ = randomImageUID();
  }
}

PickerItemRef PickerItemRef::initWithCloudService(std::shared_ptr<Stratoline::CloudService> service) {
  PickerItemRef root;
  root.d_->service_ = std::move(service);
  return root;
}

PickerItemRef PickerItemRef::initWithLocalPath(const QString& path, bool isFolder) {
  PickerItemRef item;
  item.d_->localPath_ = path;
  item.d_->localFolder_ = isFolder;
  item.d_->name_ = QFileInfo(path).fileName();
  return item;
}

const std::shared_ptr<Stratoline::CloudEntry>& PickerItemRef::entry() const { return d_->entry_; }
const std::shared_ptr<Stratoline::CloudService>& PickerItemRef::cloudService() const { return d_->service_; }
bool PickerItemRef::isLocal() const { return !d_->localPath_.isEmpty(); }
QString PickerItemRef::localPath() const { return d_->localPath_; }
QString PickerItemRef::imageUID() const { return d_->imageUID_; }

bool PickerItemRef::isLeaf() const {
  return isLocal() ? !d_->localFolder_ : d_->entry_ != nullptr && d_->entry_->isFile();
}

QString PickerItemRef::name() const {
  std::lock_guard lock(d_->mutex_);
  return d_->name_;
}

void PickerItemRef::setName(const QString& name) const {
  std::lock_guard lock(d_->mutex_);
  d_->name_ = name;
  if (auto file = std::dynamic_pointer_cast<Treeloom::NCloudFile>(d_->node_); file && d_->entry_)
    file->_downloadName = name.isEmpty() || name.toStdString() == d_->entry_->name() ? std::string() : name.toStdString();
}

PickerItemRef PickerItemRef::withName(const QString& name) const {
  PickerItemRef item;
  item.d_->entry_ = d_->entry_;
  item.d_->service_ = d_->service_;
  item.d_->localPath_ = d_->localPath_;
  item.d_->localFolder_ = d_->localFolder_;
  item.d_->imageUID_ = d_->imageUID_;
  item.d_->name_ = name;
  return item;
}

std::optional<PickerItemRef> PickerItemRef::oldParent() const {
  if (auto p = d_->oldParent_.lock()) return PickerItemRef(std::move(p));
  return std::nullopt;
}

int64_t PickerItemRef::size() const {
  if (isLocal()) return d_->localFolder_ ? 0 : QFileInfo(d_->localPath_).size();
  auto file = Stratoline::AsCloudFile(d_->entry_);
  return file ? file->fileSize().value_or(0) : 0;
}

double PickerItemRef::modificationTime() const {
  if (isLocal()) {
    const QDateTime t = QFileInfo(d_->localPath_).lastModified();
    return t.isValid() ? double(t.toMSecsSinceEpoch()) / 1000 : 0;
  }
  return d_->entry_ ? d_->entry_->modifiedDate().value_or(0) : 0;
}

QString PickerItemRef::transformedByteCount(std::optional<int64_t> bytes) {
  if (!bytes) return {};
  static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB", "NB", "DB"};
  constexpr int last = int(std::size(units)) - 1;
  double value = double(*bytes);
  int unit = 0;
  while (value > 1024 && unit < last) {
    value /= 1024;
    ++unit;
  }
  if (unit < 2) return QString::asprintf("%lld %s", static_cast<long long>(value), units[unit]);
  return QString::asprintf("%.1f %s", value, units[unit]);
}

QString PickerItemRef::formattedFileSize() const { return isLeaf() ? transformedByteCount(size()) : QString("--"); }

std::shared_ptr<Treeloom::NItem> PickerItemRef::innerItem() const {
  std::lock_guard lock(d_->mutex_);
  if (d_->node_) return d_->node_;
  const auto& entry = d_->entry_;
  const auto& service = d_->service_;
  if (isLocal()) {
    const std::string path = QFile::encodeName(d_->localPath_).toStdString();
    if (d_->localFolder_) d_->node_ = std::make_shared<Treeloom::NLocalFolder>(path);
    else d_->node_ = std::make_shared<Treeloom::NLocalFile>(path);
  } else if (!service) {
    return nullptr;
  } else if (!entry) {
    d_->node_ = std::make_shared<Treeloom::NCloudRoot>(service);
  } else if (auto file = Stratoline::AsCloudFile(entry)) {
    auto node = std::make_shared<Treeloom::NCloudFile>("/" + entry->name(), file, service);
    // A download writes the file under the name the application uses (checked and cleaned).
    const QString& name = d_->name_;
    if (!name.isEmpty() && name.toStdString() != entry->name()) node->_downloadName = name.toStdString();
    d_->node_ = std::move(node);
  } else {
    d_->node_ = std::make_shared<Treeloom::NCloudFolder>("/" + entry->name(), Stratoline::AsCloudFolder(entry), service);
  }
  return d_->node_;
}

std::optional<QList<PickerItemRef>> PickerItemRef::children() const {
  if (isLeaf()) return std::nullopt;
  if (d_->children_ || d_->isLoadingChildren_) return d_->children_;
  if (isLocal()) {
    d_->listLocalFolder(*this);
    return d_->children_;
  }
  if (!d_->service_) return std::nullopt;
  d_->isLoadingChildren_ = true;
  std::weak_ptr<QXPickerItem> weak = d_;
  // A listing that fails (a signed-out service) keeps the load under way: later reads start nothing.
  reloadChildren([weak](QList<PickerItemRef>, QString error) {
    if (auto d = weak.lock(); d && error.isEmpty()) d->isLoadingChildren_ = false;
  });
  return d_->children_;
}

bool PickerItemRef::isLoadingChildren() const { return d_->isLoadingChildren_; }

QList<PickerItemRef> PickerItemRef::subFilesOfChildren() const { return d_->subFilesOfChildren_; }

void PickerItemRef::setSubFilesOfChildren(QList<PickerItemRef> files) const {
  d_->subFilesOfChildren_ = std::move(files);
  emit d_->subFilesOfChildrenChanged();
}

QString PickerItemRef::entryId() const { return d_->entry_ ? QString::fromStdString(d_->entry_->entryId()) : QString(); }

QString PickerItemRef::parentId() const {
  if (!d_->entry_) return {};
  const auto p = d_->entry_->parent();
  return p ? QString::fromStdString(p->entryId()) : QString();
}

std::optional<PickerItemRef> PickerItemRef::parent() const {
  if (isLocal()) {
    const QFileInfo info(d_->localPath_);
    const QString folder = info.absolutePath();
    if (folder == info.absoluteFilePath()) return std::nullopt;  // "/"
    return initWithLocalPath(folder, true);
  }
  auto folder = d_->entry_ ? d_->entry_->parent() : nullptr;
  if (!folder) return std::nullopt;
  return PickerItemRef(std::move(folder), d_->service_);
}

void PickerItemRef::reloadChildren(std::function<void(QList<PickerItemRef>, QString)> done) const {
  reloadChildren(std::move(done), nullptr);
}

void PickerItemRef::reloadChildren(std::function<void(QList<PickerItemRef>, QString)> done,
                                  std::function<void(QList<PickerItemRef>&)> prepare) const {
  // Listings may overlap and answer in any order: only one newer than the children in place replaces
  // them. The answer holds the item until it came.
  // A failed listing leaves them as they were.
  const quint64 asked = ++d_->listingsAsked_;
  done = [self = *this, asked, done = std::move(done)](QList<PickerItemRef> children, QString error) {
    if (error.isEmpty() && !self.isLocal() && !self.isLeaf() && asked > self.d_->listingApplied_) {
      self.d_->listingApplied_ = asked;
      self.d_->setChildren(children, self);
    }
    if (done) done(std::move(children), std::move(error));
  };
  if (!d_->service_) {
    deliver(std::move(done), {}, "No cloud service.");
    return;
  }
  if (d_->entry_) {
    auto folder = Stratoline::AsCloudFolder(d_->entry_);
    if (!folder) {
      deliver(std::move(done), {}, QString());
      return;
    }
    listFolder(folder, d_->service_, std::move(done), std::move(prepare));
    return;
  }
  auto service = d_->service_;
  d_->service_->loadKnownFolderWithKey(Stratoline::kKnownFolderRoot,
                                   [service, done = std::move(done), prepare = std::move(prepare)](
                                       std::shared_ptr<Stratoline::CloudFolder> root, Stratoline::CloudErrorPtr error) mutable {
                                     if (!root) {
                                       deliver(std::move(done), {}, error ? errorText(error) : QString("No root folder."));
                                       return;
                                     }
                                     listFolder(root, service, std::move(done), std::move(prepare));
                                   });
}

void PickerItemRef::loadChildWithName(const QString& name,
                                     std::function<void(std::optional<PickerItemRef>, long, QString)> done) const {
  auto service = d_->service_;
  std::weak_ptr<QXPickerItem> parent = d_;
  auto answer = [service, parent, done = std::move(done)](std::shared_ptr<Treeloom::NItem> node, std::string text) mutable {
    std::optional<PickerItemRef> child;
    std::shared_ptr<Stratoline::CloudEntry> entry;
    if (auto file = std::dynamic_pointer_cast<Treeloom::NCloudFile>(node)) entry = file->Entry();
    else if (auto folder = std::dynamic_pointer_cast<Treeloom::NCloudFolder>(node)) entry = folder->Entry();
    if (entry) child = PickerItemRef(std::move(entry), service);
    const long code = text.empty() ? 0 : kLookupFailed;
    MainThread::post([parent, done = std::move(done), child = std::move(child), code, t = QString::fromStdString(text)] {
      if (child) child->d_->oldParent_ = parent;
      if (done) done(child, code, t);
    });
  };
  const std::string wanted = name.toStdString();
  // The item's own node looks the child up (and keeps it among its children). A lookup always answers:
  // its callers wait for the answer to go on.
  auto node = isLocal() || isLeaf() ? nullptr : std::dynamic_pointer_cast<Treeloom::NCloudFolder>(innerItem());
  if (!node) {
    answer(nullptr, "No cloud folder.");
    return;
  }
  if (d_->entry_) {
    node->LoadChild(wanted, std::move(answer));
    return;
  }
  // An account's top folder is looked up first and becomes the node's entry, as its listing makes it.
  d_->service_->loadKnownFolderWithKey(
      Stratoline::kKnownFolderRoot,
      [node, wanted, answer = std::move(answer)](std::shared_ptr<Stratoline::CloudFolder> root, Stratoline::CloudErrorPtr error) mutable {
        if (!root) {
          const std::string text = error ? error->localizedDescription : std::string("No root folder.");
          answer(nullptr, text.empty() ? std::string("No root folder.") : text);
          return;
        }
        node->SetEntry(std::move(root));
        node->LoadChild(wanted, std::move(answer));
      });
}

void PickerItemRef::rename(const QString& name,
                          std::function<void(std::optional<PickerItemRef>, long, QString)> done) const {
  if (!d_->entry_ || !d_->service_) {
    MainThread::post([done = std::move(done)] { done(std::nullopt, Stratoline::kCSErrorNotFound, "No cloud entry."); });
    return;
  }
  auto service = d_->service_;
  d_->entry_->renameToName(name.toStdString(), [service, done = std::move(done)](std::shared_ptr<Stratoline::CloudEntry> renamed,
                                                                             Stratoline::CloudErrorPtr error) mutable {
    std::optional<PickerItemRef> item;
    long code = 0;
    QString text;
    if (error || !renamed) {
      code = error ? error->code : Stratoline::kCSErrorOperationFailed;
      text = error ? errorText(error) : QString::fromStdString(Stratoline::CloudErrorText(code));
    } else {
      item = PickerItemRef(std::move(renamed), service);
    }
    MainThread::post([done = std::move(done), item = std::move(item), code, text] { done(item, code, text); });
  });
}

void PickerItemRef::createNewSubFolder(const QString& name,
                                      std::function<void(std::optional<PickerItemRef>, long, QString)> done) const {
  auto finish = [service = d_->service_, done = std::move(done)](std::shared_ptr<Treeloom::NFolder> made, int64_t code,
                                                             std::string text) mutable {
    std::optional<PickerItemRef> item;
    if (code == 0)
      if (auto cloud = std::dynamic_pointer_cast<Treeloom::NCloudFolder>(made); cloud && cloud->Entry())
        item = PickerItemRef(cloud->Entry(), service);
    MainThread::post([done = std::move(done), item = std::move(item), code, t = QString::fromStdString(text)] {
      done(item, long(code), t);
    });
  };
  if (isLocal() || isLeaf() || !d_->service_) {
    finish(nullptr, int64_t(Stratoline::kCSErrorNotFound), std::string("No cloud folder."));
    return;
  }
  const std::string folderName = name.toStdString();
  // The item's own node makes the folder (and keeps it among its children).
  auto node = std::dynamic_pointer_cast<Treeloom::NCloudFolder>(innerItem());
  if (!node) {
    finish(nullptr, int64_t(Stratoline::kCSErrorNotFound), std::string("No cloud folder."));
    return;
  }
  if (d_->entry_) {
    node->CreateSubFolder(folderName, std::move(finish));
    return;
  }
  // An account's top folder is looked up first and becomes the node's entry, as its listing makes it.
  d_->service_->loadKnownFolderWithKey(
      Stratoline::kKnownFolderRoot,
      [node, folderName, finish = std::move(finish)](std::shared_ptr<Stratoline::CloudFolder> root, Stratoline::CloudErrorPtr error) mutable {
        if (!root) {
          const long code = error ? error->code : Stratoline::kCSErrorNotFound;
          finish(nullptr, int64_t(code == Stratoline::kCSErrorInvalidAccount ? code : long(Stratoline::kCSErrorNotFound)),
                 errorText(error).toStdString());
          return;
        }
        node->SetEntry(std::move(root));
        node->CreateSubFolder(folderName, std::move(finish));
      });
}

void PickerItemRef::remove(std::function<void(long, QString)> done) const {
  if (!d_->entry_) {
    MainThread::post([done = std::move(done)] { done(Stratoline::kCSErrorFolderRefused, "An account cannot be deleted."); });
    return;
  }
  d_->entry_->deleteWithCompletionBlock([done = std::move(done)](Stratoline::CloudErrorPtr error) mutable {
    const long code = error ? error->code : 0;
    const QString text = errorText(error);
    MainThread::post([done = std::move(done), code, text] { done(code, text); });
  });
}

void PickerItemRef::getLink(std::function<void(QString)> done) const {
  getLinkOrRefusal([done = std::move(done)](QString link, QString) { done(link); });
}

void PickerItemRef::getLinkOrRefusal(std::function<void(QString, QString)> done) const {
  if (!d_->entry_) {
    MainThread::post([done = std::move(done)] { done(QString(), QObject::tr("An account has no link.")); });
    return;
  }
  d_->entry_->loadSharableLinkWithCompletionBlock([done = std::move(done)](std::string link, Stratoline::CloudErrorPtr error) mutable {
    QString answer, refusal;
    if (error && error->code == Stratoline::kCSErrorEmailNotVerified)
      answer = "kCopyLinkToPasteboardEmailNotVerified";
    else if (!error)
      answer = QString::fromStdString(link);
    else
      refusal = errorText(error);
    MainThread::post([done = std::move(done), answer, refusal] { done(answer, refusal); });
  });
}

}  // namespace quova

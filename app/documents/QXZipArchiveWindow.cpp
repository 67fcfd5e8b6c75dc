// The document's window: the one makeWindow makes (here a stand-in that lists the archive's members
// in step with the tree's signals). The frame is restored from "zip Archive window" (the stand-in saves
// it when it closes); from the second window on, each cascades from the saved frame's top-left point.
#include <QCloseEvent>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "documents/QXZipArchive.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {
const char kFrameKey[] = "NSWindow Frame zip Archive window";
const QPoint kCascadeStep(22, 22);

class StandInArchiveWindow final : public QWidget {
 public:
  explicit StandInArchiveWindow(QXZipArchive* archive) : archive_(archive) {
    setObjectName("zipArchiveWindow");
    setWindowTitle(archive->displayName());
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("entries");
    layout->addWidget(list_);
    // A load announces its changes in many batches; the list is filled once they pause.
    refillTimer_.setSingleShot(true);
    refillTimer_.setInterval(50);
    connect(&refillTimer_, &QTimer::timeout, this, [this] { refill(); });
    EntryTreeNotifier* n = archive->rootFolder()->treeNotifier();
    const auto later = [this] { refillTimer_.start(); };
    connect(n, &EntryTreeNotifier::subFilesInserted, this, later);
    connect(n, &EntryTreeNotifier::subFilesRemoved, this, later);
    connect(n, &EntryTreeNotifier::subFilesReplaced, this, later);
    connect(n, &EntryTreeNotifier::childrenInserted, this, later);
    connect(n, &EntryTreeNotifier::treeReset, this, later);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (archive_ && !archive_->windowShouldClose()) {
      event->ignore();
      return;
    }
    UserDefaults::standard().setObject(kFrameKey, QRect(pos(), size()));
    QXZipArchive::decreaseNumberOfWindow();
    event->accept();
  }

 private:
  void refill() {
    if (!archive_) return;
    list_->clear();
    for (const auto& e : archive_->rootFolder()->subFilesOfChildren()) list_->addItem(e->path());
    // Folders show too, so an archive of empty folders is not an empty list.
    addFolders(archive_->rootFolder().get());
  }
  void addFolders(QXZipFolder* folder) {
    for (const auto& c : folder->children())
      if (c->isFolder() && !c->isBundle()) {
        list_->addItem(c->path());
        addFolders(static_cast<QXZipFolder*>(c.get()));
      }
  }
  QPointer<QXZipArchive> archive_;
  QListWidget* list_;
  QTimer refillTimer_;
};
}  // namespace

QWidget* QXZipArchive::makeWindow() { return new StandInArchiveWindow(this); }

void QXZipArchive::makeWindowControllers() {
  QWidget* window = makeWindow();
  if (!window) window = new StandInArchiveWindow(this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  increaseNumberOfWindow();
  const QVariant saved = UserDefaults::standard().object(kFrameKey);
  QRect frame = saved.toRect();
  if (frame.isValid()) window->setGeometry(frame);
  else if (!window->testAttribute(Qt::WA_Resized)) window->resize(640, 420);  // one that chose no size of its own
  if (getNumberOfWindow() >= 2) window->move(window->pos() + kCascadeStep * (getNumberOfWindow() - 1));
  addWindow(window);
  awakeFromNib();
}

}  // namespace quova

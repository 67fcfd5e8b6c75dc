// The room is compared with xorriso's own size of the layout (the archive file with the disc's file
// system), not with the archive's compressed total, so a burn that starts fits.
#include "ui/sharing/QXBurnSheetController.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>

#include "core/documents/QXZipArchive.h"
#include "platform/Panels.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"

namespace quova {

namespace {
// Takes a burn from the choice of a target to the closed sheet. Burn is on when the selected entry
// names a target, needed_ holds the size measured for it, and the room there is enough. A poll, a
// pick in the pop-up and a medium's answer can each change the target, so they lead to measure()
// and refresh(). Medium and size answers come by callback, perhaps after the selection has moved,
// and are matched by device or target name, not by index. The burner's signals then drive the
// status line, and end() hands over the code.
QString g_writerFolder;
std::function<void(const QString&)> g_reveal;
QString writerFolder() { return g_writerFolder.isEmpty() ? QStringLiteral("/sys/class/block") : g_writerFolder; }
}  // namespace

void QXBurnSheetController::setWriterFolder(const QString& folder) { g_writerFolder = folder; }
void QXBurnSheetController::setRevealer(std::function<void(const QString&)> reveal) { g_reveal = std::move(reveal); }

QXBurnSheetController::QXBurnSheetController(QWidget* parent) : QDialog(parent) {
  setObjectName("BurnSheet");
  setWindowTitle(tr("Burn"));
  setMinimumWidth(420);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("Burn to:"), this));
  drives_ = new QComboBox(this);
  drives_->setObjectName("driveSelector");
  row->addWidget(drives_, 1);
  layout->addLayout(row);
  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);
  status_->setObjectName("statusLabel");
  status_->setWordWrap(true);
  status_->setMinimumHeight(status_->fontMetrics().height() * 2);
  layout->addWidget(status_);
  indicator_ = new QProgressBar(this);
  indicator_->setObjectName("percentageIndicator");
  indicator_->setRange(0, 100);
  indicator_->setValue(0);
  indicator_->hide();
  layout->addWidget(indicator_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setObjectName("cancelButton");
  burn_ = new QPushButton(tr("Burn"), this);
  burn_->setObjectName("burnButton");
  burn_->setDefault(true);
  close_ = new QPushButton(tr("Close"), this);
  close_->setObjectName("closeButton");
  close_->hide();
  buttons->addWidget(cancel_);
  buttons->addWidget(burn_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);
  connect(burn_, &QPushButton::clicked, this, &QXBurnSheetController::burnClicked);
  connect(cancel_, &QPushButton::clicked, this, &QXBurnSheetController::cancelClicked);
  connect(close_, &QPushButton::clicked, this, &QXBurnSheetController::closeClicked);
  // activated comes only from a user's pick, not from setCurrentIndex(), so rebuildPopup() and
  // selectDrive() can set the entry without opening the save panel.
  connect(drives_, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
    if (i == imageIndex()) chooseImageFile();
    else selectDrive(i);
  });
  connect(&burner_, &DiscBurner::statusChanged, this, &QXBurnSheetController::burnStatusChanged);
  connect(&burner_, &DiscBurner::finished, this, &QXBurnSheetController::burnFinished);

  for (const DiscWriter& w : DiscBurner::attachedWriters(writerFolder())) {
    SystemLog::shared().write(QString("%1 (Line: %2) New device:%3").arg(Q_FUNC_INFO).arg(__LINE__).arg(w.name));
    writers_ << Writer{w, false, {}};
  }
  rebuildPopup();
  for (int i = 0; i < writers_.size(); ++i) askMedium(i);
  poll_ = new QTimer(this);
  poll_->setInterval(500);
  connect(poll_, &QTimer::timeout, this, &QXBurnSheetController::pollCurrentDevice);
  poll_->start();
  refresh();
}

QXBurnSheetController::~QXBurnSheetController() = default;

// A path set earlier with setFilePath() wins over the archive's own. The file must be known before
// measure(), which returns at once while file_ is empty. open() does not block, so the result
// reaches the caller through `dismissed`.
void QXBurnSheetController::beginSheetModalForArchive(QXZipArchive* archive,
                                                      std::function<void(QXBurnSheetController*, int)> dismissed) {
  archive_ = archive;
  if (file_.isEmpty() && archive) file_ = archive->filePath();
  dismissed_ = std::move(dismissed);
  QWidget* window = archive ? archive->windowForSheet() : nullptr;
  // The flags are passed on because setParent() with a parent alone would clear the window type
  // and make the dialog a plain child widget.
  if (window && parentWidget() != window) setParent(window, windowFlags() | Qt::Sheet);
  setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  measure();
  refresh();
  open();
}

QStringList QXBurnSheetController::listAvailableDevices() const {
  QStringList titles{tr("Automatic")};
  for (const Writer& w : writers_) titles << w.writer.name;
  titles << (image_.isEmpty() ? tr("Disc image file\u2026") : QFileInfo(image_).fileName());
  return titles;
}

void QXBurnSheetController::rebuildPopup() {
  const QStringList titles = listAvailableDevices();
  drives_->clear();
  drives_->addItems(titles);
  drives_->setCurrentIndex(std::min(selected_, int(titles.size()) - 1));
}

void QXBurnSheetController::selectDrive(int index) {
  if (index < 0 || index > imageIndex()) return;
  selected_ = index;
  drives_->setCurrentIndex(index);
  // The poll asks only newly found writers, so a pick asks again and can notice a disc put in
  // since.
  if (index >= 1 && index <= writers_.size()) askMedium(index - 1);
  measure();
  refresh();
}

void QXBurnSheetController::setImagePath(const QString& path) {
  image_ = path;
  rebuildPopup();
  selectDrive(path.isEmpty() ? 0 : imageIndex());
}

void QXBurnSheetController::chooseImageFile() {
  PanelRequest request;
  request.kind = PanelRequest::Kind::Save;
  request.title = tr("Disc image file");
  // completeBaseName() cuts only the last suffix: backup.tar.zip gives backup.tar.iso.
  request.fileName = QFileInfo(file_).completeBaseName() + ".iso";
  request.directory = QFileInfo(image_.isEmpty() ? file_ : image_).absolutePath();
  request.allowedExtensions = {"iso"};
  const PanelResult r = Panels::shared().runModal(request);
  if (!r.accepted || r.paths.isEmpty()) {
    // The user's pick has already moved the pop-up to the image entry, so a dismissed panel puts
    // it back on the selection still in force.
    drives_->setCurrentIndex(selected_);
    return;
  }
  QString path = r.paths.first();
  // disc.ISO stays as it is, disc.img becomes disc.img.iso.
  if (QFileInfo(path).suffix().compare("iso", Qt::CaseInsensitive) != 0) path += ".iso";
  setImagePath(path);
}

void QXBurnSheetController::askMedium(int index) {
  if (index < 0 || index >= writers_.size()) return;
  const QString device = writers_[index].writer.device;
  // The device is captured, not the index, because a poll may add or remove writers before the
  // answer comes. An answer for a writer that has gone matches nothing.
  burner_.askMedium(device, [this, device](const DiscMedium& m) {
    for (Writer& w : writers_)
      if (w.writer.device == device) {
        w.asked = true;
        w.medium = m;
      }
    measure();
    refresh();
  });
}

void QXBurnSheetController::pollCurrentDevice() {
  const QList<DiscWriter> now = DiscBurner::attachedWriters(writerFolder());
  bool changed = false;
  // Runs from the end so that removeAt() does not shift entries still to be visited. selected_ is
  // one more than the writer's index: with writers A and B and the image selected (3), losing A
  // makes it 2, again the image entry. Losing the selected writer falls back to Automatic.
  for (int i = int(writers_.size()) - 1; i >= 0; --i)
    if (!now.contains(writers_[i].writer)) {
      if (selected_ == i + 1) selected_ = 0;
      else if (selected_ > i + 1) --selected_;
      writers_.removeAt(i);
      changed = true;
    }
  for (const DiscWriter& w : now) {
    bool known = false;
    for (const Writer& k : writers_) known = known || k.writer == w;
    if (known) continue;
    SystemLog::shared().write(QString("%1 (Line: %2) New device:%3").arg(Q_FUNC_INFO).arg(__LINE__).arg(w.name));
    // Taken before the append, which moves imageIndex() up by one; without this an image selection
    // would come to mean the new writer.
    const bool imageSelected = selected_ == imageIndex();
    writers_ << Writer{w, false, {}};
    if (imageSelected) selected_ = imageIndex();
    askMedium(int(writers_.size()) - 1);
    changed = true;
  }
  if (changed && !burner_.isBurning()) {
    rebuildPopup();
    measure();
  }
  // Runs even when no writer changed, because burnEnabled() reads the image folder's free space
  // anew and that can change between polls.
  refresh();
}

// Automatic takes the first writer in list order that holds a blank disc. The image entry lies
// past the last writer and gives an empty string, as does a picked writer without a blank disc.
QString QXBurnSheetController::burnDevice() const {
  if (selected_ == 0) {
    for (const Writer& w : writers_)
      if (w.medium.blank) return w.writer.device;
    return {};
  }
  if (selected_ <= writers_.size() && writers_[selected_ - 1].medium.blank) return writers_[selected_ - 1].writer.device;
  return {};
}

qint64 QXBurnSheetController::currentDiscSize() const {
  if (selected_ == imageIndex()) {
    if (image_.isEmpty()) return 0;
    const QStorageInfo storage(QFileInfo(image_).absolutePath());
    return storage.isValid() ? storage.bytesAvailable() : 0;
  }
  const QString device = burnDevice();
  for (const Writer& w : writers_)
    if (w.writer.device == device) return w.medium.freeBytes;
  return 0;
}

// Measures once per target and keeps the result in needed_. Images are keyed by folder, as in
// "image:/home/a", so another file name in the same folder reuses the size. Without a target the
// old size is forgotten, and a later return to that target measures again.
void QXBurnSheetController::measure() {
  if (burner_.isBurning() || file_.isEmpty()) return;
  const bool image = selected_ == imageIndex();
  const QString device = image ? QString() : burnDevice();
  const QString folder = image && !image_.isEmpty() ? QFileInfo(image_).absolutePath() : QString();
  const QString target = image ? "image:" + folder : device;
  if (target == measuredFor_ || (image ? folder.isEmpty() : device.isEmpty())) {
    if (target != measuredFor_) needed_ = -1, measuredFor_.clear();
    return;
  }
  measuredFor_ = target;
  needed_ = -1;
  ++measuring_;
  burner_.measure(device, folder, file_, [this, target](qint64 bytes, const QString& error) {
    --measuring_;
    // The target changed while this ran; a late answer must not overwrite the size for the new
    // one.
    if (target != measuredFor_) return;
    needed_ = bytes;
    if (bytes < 0) status_->setText(tr("The disc's size could not be measured: %1").arg(error));
    refresh();
  });
}

bool QXBurnSheetController::burnEnabled() const {
  const bool target = selected_ == imageIndex() ? !image_.isEmpty() : !burnDevice().isEmpty();
  // A size of -1 means not measured and is tested apart, since a room of 0 would pass 0 >= -1.
  return target && needed_ >= 0 && currentDiscSize() >= needed_ && !burner_.isBurning() && !complete_;
}

void QXBurnSheetController::refresh() {
  burn_->setEnabled(burnEnabled());
  drives_->setEnabled(!burner_.isBurning() && !complete_);
}

void QXBurnSheetController::burnClicked() {
  const bool image = selected_ == imageIndex();
  const QString device = burnDevice();
  if (!burnEnabled()) {
    QApplication::beep();
    return;
  }
  percent_ = 0;
  indicator_->setValue(0);
  indicator_->show();
  status_->setText(tr("Preparing Disc"));
  if (image) burner_.burnToImage(image_, file_);
  else burner_.burnToWriter(device, file_);
  refresh();
}

void QXBurnSheetController::burnStatusChanged() {
  percent_ = burner_.percent();
  switch (burner_.state()) {
    case DiscBurner::State::Preparing: status_->setText(tr("Preparing Disc")); break;
    case DiscBurner::State::Writing: {
      const QString type = burner_.mediaType();
      status_->setText(type.isEmpty() ? tr("Burning Disc...") : tr("Burning Disc...") + " (" + type + ")");
      if (percent_ >= 0) indicator_->setValue(percent_);
      break;
    }
    case DiscBurner::State::Finishing:
      status_->setText(tr("Finishing Disc"));
      indicator_->setValue(100);
      break;
    default: break;
  }
  refresh();
}

void QXBurnSheetController::burnFinished(DiscBurner::State state) {
  // A finish that comes after the sheet ended is ignored, since the caller already has its code.
  if (ended_) return;
  if (state == DiscBurner::State::Done) {
    complete_ = true;
    status_->setText(tr("Burn complete"));
    burn_->hide();
    cancel_->hide();
    indicator_->hide();
    close_->show();
    close_->setDefault(true);
    // A disc is left to the desktop's automounter; an image is shown in the file manager.
    if (selected_ == imageIndex()) {
      if (g_reveal) g_reveal(image_);
      else Workspace::revealInFileManager({image_});
    }
  } else if (state == DiscBurner::State::Failed) {
    status_->setText(tr("Burn failed: %1").arg(burner_.error()));
    indicator_->hide();
    // Clearing the key makes measure() ask again for the same target; otherwise it would return
    // early and keep the old size.
    measuredFor_.clear();
    measure();
  }
  refresh();
}

void QXBurnSheetController::cancelClicked() {
  if (ended_) return;
  burner_.cancel();
  end(0);
}

void QXBurnSheetController::closeClicked() {
  if (ended_) return;
  end(complete_ ? 1 : 0);
}

// ended_ is set first, so a second click or a late finish does nothing. The callback is moved out
// of the member before the call, so it runs at most once, and no member is touched after it.
void QXBurnSheetController::end(int code) {
  ended_ = true;
  poll_->stop();
  hide();
  setResult(code);
  auto dismissed = std::move(dismissed_);
  if (dismissed) dismissed(this, code);
}

}  // namespace quova

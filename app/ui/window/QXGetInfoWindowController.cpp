// The fields are one rich-text table refreshed whenever the tree announces a change of the entry's
// keys (its sizes, its picture); the indicator is a busy progress bar.
#include "ui/window/QXGetInfoWindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/documents/EntryPreviewImages.h"
#include "core/documents/EntryTreeNotifier.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/ByteCountText.h"
#include "core/window/EntryModels.h"
#include "ui/views/EntryPictures.h"

namespace quova {

namespace {
constexpr int kWell = 128;
}

QXGetInfoWindowController::QXGetInfoWindowController(const EntryPtr& entry, QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName("getInfoWindow");
  // Closing only hides the window; the object stays valid for its owner, who has to delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* row = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();
  well_ = new QLabel(this);
  well_->setObjectName("previewImage");
  well_->setFixedSize(kWell + 8, kWell + 8);
  well_->setAlignment(Qt::AlignCenter);
  well_->setFrameShape(QFrame::StyledPanel);
  left->addWidget(well_);
  spinner_ = new QProgressBar(this);
  spinner_->setObjectName("progressIndicator");
  // A range of 0 to 1 is the idle state. Qt animates a bar whose range is 0 to 0, which is how
  // windowDidLoad() starts it and how isSpinning() recognises it.
  spinner_->setRange(0, 1);
  spinner_->setTextVisible(false);
  spinner_->setFixedWidth(kWell + 8);
  spinner_->hide();
  left->addWidget(spinner_);
  left->addStretch();
  row->addLayout(left);
  fields_ = new QLabel(this);
  fields_->setObjectName("infoFields");
  fields_->setTextFormat(Qt::RichText);
  fields_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  fields_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(fields_, 1);
  // This has to come after the widgets are made, as refresh() writes into the picture well and the
  // fields.
  setZipEntry(entry);
  windowDidLoad();
}

void QXGetInfoWindowController::setZipEntry(const EntryPtr& entry) {
  // The old entry's tree is let go first, or its changes would go on calling this window. A null
  // entry, or a tree without a notifier, is simply not watched.
  QObject::disconnect(watch_);
  entry_ = entry;
  if (entry_) {
    auto* root = dynamic_cast<QXZipRootFolder*>(entry_->getRoot());
    if (EntryTreeNotifier* notifier = root ? root->treeNotifier() : nullptr)
      watch_ = connect(notifier, &EntryTreeNotifier::entryKeysChanged, this, [this](QXZipEntry* changed, const QStringList&) {
        // The notifier reports for the whole tree, so other entries are filtered out by pointer.
        // Whichever key changed, everything is rebuilt.
        if (changed == entry_.get()) refresh();
      });
  }
  refresh();
}

QImage QXGetInfoWindowController::previewImage() const {
  if (!entry_) return {};
  const QImage preview = EntryPreviewImages::previewImage(entry_.get());
  if (!preview.isNull()) return preview;
  return EntryPictures::picture(*entry_, kWell).toImage();
}

QString QXGetInfoWindowController::isEncrypted() const {
  return entry_ && entry_->isEncrypted() ? tr("Yes") : tr("None");
}

void QXGetInfoWindowController::windowDidLoad() {
  // Folders never spin, and neither does a file whose preview is already stored.
  if (entry_ && !entry_->isFolder() && !EntryPreviewImages::hasPreviewImage(entry_.get())) {
    spinner_->setRange(0, 0);
    spinner_->show();
  }
}

void QXGetInfoWindowController::removeProgressIndicator() {
  spinner_->setRange(0, 1);
  spinner_->hide();
}

// isHidden() tells whether the bar itself was hidden, so this answers true even before the window
// is on screen, when isVisible() would still be false.
bool QXGetInfoWindowController::isSpinning() const { return !spinner_->isHidden() && spinner_->maximum() == 0; }

void QXGetInfoWindowController::windowWillClose(QWidget* closing) {
  if (closing == this) emit willClose(this);
}

void QXGetInfoWindowController::closeEvent(QCloseEvent* event) {
  // The signal goes out before the base class handles the event. A directly connected receiver
  // must not delete the window on the spot, because this function still uses it; deleteLater()
  // fits here.
  windowWillClose(this);
  QWidget::closeEvent(event);
}

void QXGetInfoWindowController::refresh() {
  if (!entry_) return;
  setWindowTitle(tr("%1 Info").arg(entry_->filename()));
  const QImage image = previewImage();
  // Pictures are only ever scaled down, keeping their proportions: 256 by 64 becomes 128 by 32,
  // while a 32 by 32 icon stays as it is.
  well_->setPixmap(QPixmap::fromImage(image.width() > kWell || image.height() > kWell
                                          ? image.scaled(kWell, kWell, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                          : image));
  const auto row = [](const QString& key, const QString& value) {
    // The label shows rich text, so a name such as "a<b>.txt" must be escaped or part of it would
    // be taken as markup. Both values go through one arg() call, so a "%2" inside a key is not
    // replaced in turn.
    return QString("<tr><td align='right'><b>%1</b></td><td>%2</td></tr>").arg(key.toHtmlEscaped(), value.toHtmlEscaped());
  };
  const QXZipEntry& e = *entry_;
  QString html = "<table cellspacing='4'>";
  html += row(tr("Name:"), e.filename());
  html += row(tr("Kind:"), e.isFolder() ? tr("Folder") : entryColumnText(e, int(EntryColumn::Kind)));
  html += row(tr("Size:"), readableByteCount(e.totalUncompressedBytes(), ByteCountStyle::Plain));
  html += row(tr("Compressed:"), readableByteCount(e.totalCompressedBytes(), ByteCountStyle::Plain));
  html += row(tr("Modified:"), entryColumnText(e, int(EntryColumn::DateModified)));
  html += row(tr("Where:"), e.parentPath());
  html += row(tr("Encrypted:"), isEncrypted());
  // An entry without a comment and one with an empty comment both get no row.
  if (const auto comment = e.comment(); comment && !comment->isEmpty()) html += row(tr("Comment:"), *comment);
  html += "</table>";
  fields_->setText(html);
}

}  // namespace quova

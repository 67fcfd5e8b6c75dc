// The byte counts go through single precision as the summary always showed them; the saving's per
// cent is whole-number arithmetic on the 64-bit totals, and the graph gets the totals whole.
#include "ui/window/QXAddCompleteController.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "ui/window/QXBarGraphView.h"
#include "ui/window/WindowImages.h"

namespace quova {

QString QXAddCompleteController::transformedByteCount(int64_t bytes) {
  static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB", "NB", "DB"};
  float v = float(bytes);
  size_t unit = 0;
  // The second condition keeps the index inside kUnits. The largest int64_t, about 2^63, already
  // stops at 8 EB, so the later units are not reached from this parameter type.
  while (v > 1024 && unit + 1 < std::size(kUnits)) {
    v /= 1024;
    ++unit;
  }
  return QString::asprintf("%.2f %s", double(v), kUnits[unit]);
}

// When the archive grew, the unsigned subtraction wraps and the cast turns it back into a negative
// difference: 1000 and 1200 give "-200.00 B (0%)".
QString QXAddCompleteController::savingText(uint64_t uncompressed, uint64_t compressed) {
  const auto saving = int64_t(uncompressed - compressed);
  int percent = 0;
  // The strict comparison also rules out a division by zero, since uncompressed must then be at
  // least 1. The product is made in 128 bits because a difference times 100 can exceed 64 bits.
  // The division cuts the fraction off: 3000 and 1000 give 200000 / 3000 = 66, shown as "1.95 KB
  // (66%)".
  if (compressed < uncompressed) percent = int((unsigned __int128)(uncompressed - compressed) * 100 / uncompressed);
  return QString("%1 (%2%)").arg(transformedByteCount(saving)).arg(percent);
}

bool QXAddCompleteController::shouldShowAfterAdd(QXZipArchive* archive) {
  if (!archive || !UserDefaults::standard().boolForKey("prefsShowAddCompleteDialog")) return false;
  // exchange reads and clears the flag in one step, so it suppresses a single summary. It is
  // reached only with the preference on; when the preference is off, the return above leaves the
  // flag as it was.
  if (archive->hideAddComplete.exchange(false)) return false;
  return true;
}

// Builds the widgets first and fills them from the archive at the end. A null archive is accepted
// and shows zero files, zero sizes and the message for unencrypted files.
QXAddCompleteController::QXAddCompleteController(QXZipArchive* archive, QWidget* parent) : QDialog(parent) {
  setObjectName("QXAddCompleteController");
  setWindowTitle(localizedString("Add Complete"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  encryptImage_ = new QLabel(this);
  encryptImage_->setObjectName("encryptImage");
  encryptImage_->setPixmap(windowImage("lock", QSize(32, 32), devicePixelRatioF()));
  top->addWidget(encryptImage_, 0, Qt::AlignTop);
  message_ = new QLabel(this);
  message_->setTextFormat(Qt::PlainText);
  message_->setObjectName("messageLabel");
  message_->setWordWrap(true);
  top->addWidget(message_, 1);
  layout->addLayout(top);

  auto* grid = new QGridLayout;
  // Each title is made before its value, so whatever reads the window's texts in order (the headless
  // run's log, a screen reader) meets "Compressed size:" before the compressed size.
  auto row = [this, grid](const QString& title, const char* name) {
    auto* heading = new QLabel(title, this);
    auto* value = new QLabel(this);
    value->setTextFormat(Qt::PlainText);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Read once before the two adds: placing the heading in row r already raises rowCount, so
    // asking again would put the value one row lower.
    const int r = grid->rowCount();
    grid->addWidget(heading, r, 0);
    grid->addWidget(value, r, 1);
    return value;
  };
  fileCount_ = row(localizedString("Files:"), "fileCountLabel");
  original_ = row(localizedString("Original size:"), "originalSize");
  compressed_ = row(localizedString("Compressed size:"), "compressedSize");
  saving_ = row(localizedString("Space saved:"), "savingSpaceLabel");
  layout->addLayout(grid);
  graph_ = new QXBarGraphView(this);
  graph_->setObjectName("statusBar");
  // The bars take the height the view has when the sizes are set.
  graph_->setFixedSize(graph_->sizeHint());
  layout->addWidget(graph_, 0, Qt::AlignHCenter);

  auto* bottom = new QHBoxLayout;
  notShowAgain_ = new QCheckBox(localizedString("Don't show this again"), this);
  notShowAgain_->setObjectName("notShowAgain");
  connect(notShowAgain_, &QCheckBox::toggled, this, &QXAddCompleteController::notShowAgainCheckBoxClicked);
  bottom->addWidget(notShowAgain_);
  bottom->addStretch();
  ok_ = new QPushButton(localizedString("OK"), this);
  ok_->setObjectName("okButton");
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QXAddCompleteController::okClicked);
  bottom->addWidget(ok_);
  layout->addLayout(bottom);

  const uint64_t uncompressed = archive ? archive->uncompressedBytes() : 0;
  const uint64_t compressed = archive ? archive->compressedBytes() : 0;
  original_->setText(transformedByteCount(int64_t(uncompressed)));
  compressed_->setText(transformedByteCount(int64_t(compressed)));
  fileCount_->setText(QString::number(archive ? archive->filesCount() : 0));
  saving_->setText(savingText(uncompressed, compressed));
  // The uncompressed size must come first, because this call also passes the view's current height
  // to the geometry. The fixed size set above has made that height 50 by now, although no layout
  // has run yet.
  graph_->setUnzippedSize(uncompressed);
  graph_->setZippedSize(compressed);
  const bool encrypted = archive && archive->hasEncryptFile();
  encryptImage_->setVisible(encrypted);
  message_->setText(encrypted ? localizedString("Your files have been added. The files will be compressed and encrypted when saved.")
                              : localizedString("Your files have been added. The files will be compressed when saved."));
}

// The dialog's result code is dropped, as OK and the close button mean the same here; the check
// box has already stored its own choice.
void QXAddCompleteController::runModal() { Prompter::shared().runDialog(this); }

void QXAddCompleteController::okClicked() { accept(); }

void QXAddCompleteController::notShowAgainCheckBoxClicked(bool on) {
  // The stored value is the opposite of the box: ticked writes false, and unticking it in the same
  // window writes true again.
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", !on);
}

}  // namespace quova

// The fields are read from the node each time it changes (the node reads the disk).
#include "ui/filespane/GetInfoWindow.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "core/filespane/NodeDisplay.h"
#include "core/filespane/QXExpandedGetInfoWindowController.h"
#include "ui/filespane/WaitSpinner.h"

namespace quova {

// Shows one local node's details in a window of its own and keeps them current while it is open.
// The controller supplies the node, the preview and the spinner state; its changed signal leads to
// update(), which refills the picture and the whole form. The window takes the controller as its
// child, so closing, which deletes the window, ends the controller too, after it has been told.
GetInfoWindow::GetInfoWindow(QXExpandedGetInfoWindowController* controller, QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(controller) {
  setObjectName("getInfoWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  controller_->setParent(this);
  setWindowTitle(tr("%1 Info").arg(controller_->fileNode()->name()));
  auto* col = new QVBoxLayout(this);
  image_ = new QLabel(this);
  image_->setObjectName("previewImage");
  image_->setAlignment(Qt::AlignCenter);
  image_->setMinimumSize(256, 256);
  col->addWidget(image_);
  spinner_ = new WaitSpinner(image_);
  spinner_->move(110, 110);
  form_ = new QFormLayout();
  col->addLayout(form_);
  // Connected before windowDidLoad(), so a change signalled during that call already reaches the
  // window; the update() after it fills the form even when no signal came.
  connect(controller_, &QXExpandedGetInfoWindowController::changed, this, &GetInfoWindow::update);
  controller_->windowDidLoad();
  update();
}

// Removing a form row deletes its labels, so no pointer to a row's label may be kept from one call
// to the next.
void GetInfoWindow::update() {
  const FileNodePtr node = controller_->fileNode();
  const QImage preview = controller_->previewImage();
  if (!preview.isNull())
    image_->setPixmap(QPixmap::fromImage(preview.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  else
    image_->setPixmap(NodeDisplay::typeIcon(*node).pixmap(128, 128));
  spinner_->setSpinning(controller_->isSpinning());
  while (form_->rowCount() > 0) form_->removeRow(0);
  auto date = [](const QDateTime& d) { return d.isValid() ? QLocale().toString(d, QLocale::LongFormat) : QString("--"); };
  const auto plain = [](const QString& text) {  // names from the disk, shown as they are
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
  };
  form_->addRow(tr("Name:"), plain(node->name()));
  form_->addRow(tr("Kind:"), plain(node->documentKind()));
  form_->addRow(tr("Size:"), new QLabel(node->formattedFileSize()));
  auto* where = plain(node->path().left(node->path().lastIndexOf('/')));
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form_->addRow(tr("Where:"), where);
  form_->addRow(tr("Created:"), new QLabel(date(node->creationDate())));
  form_->addRow(tr("Modified:"), new QLabel(date(node->modificationDate())));
}

void GetInfoWindow::closeEvent(QCloseEvent* event) {
  // The controller hears of the close first, while the window and its widgets still exist.
  controller_->windowWillClose();
  QWidget::closeEvent(event);
}

}  // namespace quova

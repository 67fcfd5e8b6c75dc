// A window of its own with a light marketing band at the top.
#include "ui/sharing/QXDefaultShareServiceGuideWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Prompter.h"

namespace quova {

// Builds the window and ties each button to a result code, which showModal() gets back from the
// shared prompter and returns to its caller. The buttons only call done(); acting on the choice is
// left to the caller.
QXDefaultShareServiceGuideWindowController::QXDefaultShareServiceGuideWindowController(QWidget* parent)
    : QDialog(parent) {
  setObjectName("DefaultShareServiceGuideWindow");
  setWindowTitle(tr("Share a Link"));
  setMinimumWidth(460);
  auto* layout = new QVBoxLayout(this);
  auto* band = new QLabel(tr("Share files with a link"), this);
  band->setObjectName("backgroundView");
  band->setAlignment(Qt::AlignCenter);
  band->setMinimumHeight(64);
  // A label does not fill its own background by default, so without this the Base role would not
  // show as a band.
  band->setAutoFillBackground(true);
  band->setBackgroundRole(QPalette::Base);
  QFont big = band->font();
  // Scaled from the inherited font, so the band follows the user's font size: 10 pt becomes 14 pt.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  band->setFont(big);
  layout->addWidget(band);
  auto* text = new QLabel(tr("Quova uploads the file to a cloud service and copies a link to it. Linkora needs no "
                             "account; or choose one of your own cloud services."),
                          this);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout;
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setObjectName("cancelButton");
  other_ = new QPushButton(tr("Choose Another Cloud Service"), this);
  other_->setObjectName("selectOtherCloudButton");
  linkora_ = new QPushButton(tr("Use Linkora"), this);
  linkora_->setObjectName("selectLinkoraButton");
  linkora_->setDefault(true);
  // Here 0 is a real choice, although QDialog's own Rejected is also 0. That is why reject() is
  // overridden to give 2.
  connect(linkora_, &QPushButton::clicked, this, [this] { done(0); });
  connect(other_, &QPushButton::clicked, this, [this] { done(1); });
  connect(cancel_, &QPushButton::clicked, this, [this] { done(2); });
  buttons->addWidget(cancel_);
  buttons->addStretch();
  buttons->addWidget(other_);
  buttons->addWidget(linkora_);
  layout->addLayout(buttons);
}

int QXDefaultShareServiceGuideWindowController::showModal() {
  const int code = Prompter::shared().runDialog(this);
  hide();
  // A code other than 0 or 1 counts as cancel.
  return code == 0 || code == 1 ? code : 2;
}

}  // namespace quova

// The watermark window's controls. The slider shows opacity (1 - transparency) in thousandths; the
// font is kept as its family and "%f" point size, the colour as "%f,%f,%f,%f" red, green, blue, alpha.
#include "ui/backup/BackupWatermarkWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "platform/Prompter.h"

namespace quova {

// Edits a copy of the watermark fields: setValues loads them from the wizard's state, and the
// state changes only when storeInto is called. Text, placement, direction, opacity and stamps live
// in their widgets, while the font and colour live as strings in members that the two dialogs
// replace. The constructor checks no placement or direction button, so setValues has to run before
// the window shows a choice. Button ids are the stored values plus 1000 for placements and 2000
// for directions.
BackupWatermarkWindow::BackupWatermarkWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("watermarkWindow");
  setWindowTitle("Watermark");
  auto* form = new QFormLayout(this);
  text_ = new QLineEdit(this);
  text_->setObjectName("waterMarkTextField");
  form->addRow("Text:", text_);

  auto* grid = new QGridLayout;
  placement_ = new QButtonGroup(this);
  static const char* const kPlaces[] = {"↖", "↑", "↗", "←", "•", "→", "↙", "↓", "↘"};
  static const char* const kPlaceNames[] = {"Top Left", "Top",         "Top Right", "Left",        "Centre",
                                            "Right",    "Bottom Left", "Bottom",    "Bottom Right"};
  for (int i = 0; i < 9; ++i) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf8(kPlaces[i]));
    // The arrow is the button's whole text, so the tooltip and the accessible name supply the
    // words.
    b->setToolTip(kPlaceNames[i]);
    b->setAccessibleName(kPlaceNames[i]);
    b->setCheckable(true);
    b->setObjectName(QString("placement%1").arg(1000 + i));
    // The group is exclusive, and its ids run row by row: i = 5 is "Right", id 1005, in row 1,
    // column 2.
    placement_->addButton(b, 1000 + i);
    grid->addWidget(b, i / 3, i % 3);
  }
  form->addRow("Placement:", grid);

  auto* directions = new QHBoxLayout;
  direction_ = new QButtonGroup(this);
  static const char* const kDirections[] = {"Horizontal", "Vertical", "Diagonal up", "Diagonal down"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QToolButton(this);
    b->setText(kDirections[i]);
    b->setCheckable(true);
    b->setObjectName(QString("direction%1").arg(2000 + i));
    direction_->addButton(b, 2000 + i);
    directions->addWidget(b);
  }
  form->addRow("Direction:", directions);

  opacity_ = new QSlider(Qt::Horizontal, this);
  opacity_->setObjectName("transparencySlider");
  // QSlider holds whole numbers, so opacity 0..1 is scaled by 1000.
  opacity_->setRange(0, 1000);
  form->addRow("Opacity:", opacity_);

  auto* fontRow = new QHBoxLayout;
  auto* font = new QPushButton("Font...", this);
  font->setObjectName("fontButton");
  auto* colour = new QPushButton("Colour...", this);
  colour->setObjectName("colorButton");
  fontRow->addWidget(font);
  fontRow->addWidget(colour);
  fontRow->addStretch();
  form->addRow("Font:", fontRow);
  connect(font, &QPushButton::clicked, this, &BackupWatermarkWindow::fontChooseAction);
  connect(colour, &QPushButton::clicked, this, &BackupWatermarkWindow::colorChooseAction);

  date_ = new QCheckBox("Date stamp", this);
  date_->setObjectName("useDateStampCheckBox");
  time_ = new QCheckBox("Time stamp", this);
  time_->setObjectName("useTimeStampCheckBox");
  form->addRow(date_);
  form->addRow(time_);
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
  form->addRow(ok);
}

void BackupWatermarkWindow::setValues(const BackupWizardState& s) {
  text_->setText(s.watermarkText);
  // A stored value out of range picks the nearest end: placement 12 becomes 8 and checks button
  // 1008.
  if (QAbstractButton* b = placement_->button(1000 + std::clamp(s.watermarkPlacement, 0, 8))) b->setChecked(true);
  if (QAbstractButton* b = direction_->button(2000 + std::clamp(s.watermarkDirection, 0, 3))) b->setChecked(true);
  // Transparency 0.25 puts the slider at 750. Rounding matters because 0.3 as a float gives about
  // 699.99999, which truncation would turn into 699.
  opacity_->setValue(qRound((1.0 - s.transparency) * 1000));
  date_->setChecked(s.includeDate);
  time_->setChecked(s.includeTime);
  fontName_ = s.fontName;
  fontSize_ = s.fontSize;
  fontColor_ = s.fontColor;
}

void BackupWatermarkWindow::storeInto(BackupWizardState& s) const {
  s.watermarkText = text_->text();
  // checkedId is -1 while no button is checked; -1 - 1000 is then raised to 0, the first
  // placement. The direction below works the same way.
  s.watermarkPlacement = std::max(0, placement_->checkedId() - 1000);
  s.watermarkDirection = std::max(0, direction_->checkedId() - 2000);
  // The inverse of the step in setValues: slider 750 gives transparency 0.25.
  s.transparency = float(1.0 - opacity_->value() / 1000.0);
  s.includeDate = date_->isChecked();
  s.includeTime = time_->isChecked();
  s.fontName = fontName_;
  s.fontSize = fontSize_;
  s.fontColor = fontColor_;
}

void BackupWatermarkWindow::fontChooseAction() {
  QFont current(fontName_);
  current.setPointSizeF(fontSize_.toDouble() > 0 ? fontSize_.toDouble() : 25);
  QFontDialog dialog(current, this);
  dialog.setObjectName("fontPanel");
  // Cancelling leaves the family and the size as they were; both are replaced together after OK.
  if (Prompter::shared().runDialog(&dialog) != QDialog::Accepted) return;
  const QFont f = dialog.currentFont();
  fontName_ = f.family();
  fontSize_ = QString::asprintf("%f", f.pointSizeF());
}

void BackupWatermarkWindow::colorChooseAction() {
  const QStringList parts = fontColor_.split(',');
  // The start colour when the stored text does not split into exactly four parts, as with an empty
  // string or "1,0,0".
  QColor current = Qt::lightGray;
  if (parts.size() == 4)
    current = QColor::fromRgbF(parts[0].toFloat(), parts[1].toFloat(), parts[2].toFloat(), parts[3].toFloat());
  QColorDialog dialog(current, this);
  dialog.setObjectName("colorPanel");
  // Without this option the dialog offers no alpha control, and the fourth number of the colour
  // could not be edited.
  dialog.setOption(QColorDialog::ShowAlphaChannel);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (Prompter::shared().runDialog(&dialog) != QDialog::Accepted) return;
  const QColor c = dialog.currentColor();
  // Opaque red becomes "1.000000,0.000000,0.000000,1.000000", the four parts that the split above
  // expects.
  fontColor_ = QString::asprintf("%f,%f,%f,%f", c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

}  // namespace quova

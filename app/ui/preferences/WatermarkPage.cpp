// A family counts as installed only when the font database lists it, since Qt would silently put
// another in its place; the system font is the application's general font at 25 points. The slider
// runs 0 to 1000 for 0 to 1 and shows 1 minus the stored transparency. Colours are written with five
// significant digits, the precision a colour keeps.
#include "ui/preferences/WatermarkPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "platform/Prompter.h"
#include "platform/UserDefaults.h"

namespace quova {
namespace {

// Keeps the watermark settings in step in three places: the controls, the page's own v_ and
// attributes_, and a locked copy for other threads. The constructor only builds and connects the
// controls, so setupWatermarkDefaultSettings() must run before the page is used; it reads the
// stored dictionary into all three. From then on a control's signal calls an action method, which
// changes v_ first and then has storeKey() write the key and publish the locked copy. Changes of
// font, colour or opacity also pass through rebuildTextAttributes(), because colour and font are
// stored together as text.
const QString kSettingsKey = QStringLiteral("WatermarkSettingsKey");
constexpr int kSliderSteps = 1000;

}  // namespace

WatermarkPage::WatermarkPage(QWidget* parent) : QWidget(parent) {
  setObjectName("watermarkSettingView");
  setFixedSize(560, 330);
  auto* form = new QFormLayout(this);

  text_ = new QLineEdit(this);
  text_->setObjectName("watermarkStringTextField");
  // textEdited reports what the user types but not setText(), so showValues() can fill the field
  // without storing. editingFinished then takes the field's whole text, including text that was
  // put there without typing.
  connect(text_, &QLineEdit::textEdited, this, &WatermarkPage::controlTextDidChange);
  connect(text_, &QLineEdit::editingFinished, this, [this] { controlTextDidChange(text_->text()); });
  form->addRow("Text:", text_);

  font_ = new QPushButton("Font...", this);
  color_ = new QPushButton("Colour...", this);
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(font_);
  fontRow->addWidget(color_);
  fontRow->addStretch();
  form->addRow("Font:", fontRow);
  connect(font_, &QPushButton::clicked, this, &WatermarkPage::fontChooseAction);
  connect(color_, &QPushButton::clicked, this, &WatermarkPage::colorChooseAction);

  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("transparencySlider");
  slider_->setRange(0, kSliderSteps);
  connect(slider_, &QSlider::valueChanged, this, &WatermarkPage::transparencySliderAction);
  form->addRow("Opacity:", slider_);

  static const char* placementTitles[9] = {"↖", "↑", "↗", "←", "•", "→", "↙", "↓", "↘"};
  static const char* placementNames[9] = {"Top Left", "Top",    "Top Right",   "Left",        "Centre",
                                          "Right",    "Bottom Left", "Bottom", "Bottom Right"};
  auto* grid = new QGridLayout;
  auto* placementGroup = new QButtonGroup(this);
  // Index i is the stored placement and runs row by row: 5 lands in row 1, column 2, the "Right"
  // button, with tag 3005.
  for (int i = 0; i < 9; ++i) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf8(placementTitles[i]));
    b->setToolTip(placementNames[i]);
    b->setAccessibleName(placementNames[i]);
    b->setCheckable(true);
    placementGroup->addButton(b);
    b->setProperty("tag", kPlacementTagBase + i);
    b->setFixedSize(28, 28);
    grid->addWidget(b, i / 3, i % 3);
    placements_[i] = b;
    // The group is exclusive, so checking one button also makes the old one emit toggled(false).
    // Only the button going on may store its index.
    connect(b, &QToolButton::toggled, this, [this, i](bool on) {
      if (on) placementSelectAction(i);
    });
  }
  form->addRow("Placement:", grid);

  static const char* directionTitles[4] = {"Left to right", "Top to bottom", "Bottom left to top right",
                                           "Top left to bottom right"};
  auto* directions = new QHBoxLayout;
  auto* directionGroup = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* b = new QToolButton(this);
    b->setText(directionTitles[i]);
    b->setCheckable(true);
    directionGroup->addButton(b);
    b->setProperty("tag", kDirectionTagBase + i);
    directions->addWidget(b);
    directions_[i] = b;
    connect(b, &QToolButton::toggled, this, [this, i](bool on) {
      if (on) directionSelectAction(i);
    });
  }
  form->addRow("Direction:", directions);

  date_ = new QCheckBox("Add the date", this);
  time_ = new QCheckBox("Add the time", this);
  form->addRow(date_);
  form->addRow(time_);
  // The choices follow the buttons' state however it changes (a click, a key, an assistive tool's toggle);
  // showValues() sets them without storing anything.
  connect(date_, &QCheckBox::toggled, this, &WatermarkPage::useDateStampAction);
  connect(time_, &QCheckBox::toggled, this, &WatermarkPage::useTimeStampAction);
}

QFont WatermarkPage::systemFont() {
  QFont f = QApplication::font();
  f.setPointSizeF(25);
  return f;
}

QColor WatermarkPage::lightGrey() { return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3); }

// The default grey gives "0.66667 0.66667 0.66667 0.75". QColor holds a part in 16 bits, so an
// alpha of 0.75 comes back as about 0.749996, and rounding to five digits restores 0.75.
QString WatermarkPage::colorString(const QColor& color) {
  return QString("%1 %2 %3 %4")
      .arg(color.redF(), 0, 'g', 5)
      .arg(color.greenF(), 0, 'g', 5)
      .arg(color.blueF(), 0, 'g', 5)
      .arg(color.alphaF(), 0, 'g', 5);
}

std::optional<QColor> WatermarkPage::colorFromString(const QString& text) {
  const QStringList parts = text.split(' ');
  // split() keeps empty parts, so a doubled or trailing blank gives five parts and the text is
  // refused.
  if (parts.size() != 4) return std::nullopt;
  float c[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    c[i] = parts[i].toFloat(&ok);
    if (!ok) return std::nullopt;
    // fromRgbF() gives an invalid colour for an alpha outside 0 to 1, so a stored 1.2 is read as
    // 1.
    c[i] = std::clamp(c[i], 0.0f, 1.0f);
  }
  return QColor::fromRgbF(c[0], c[1], c[2], c[3]);
}

// A family "Noto Sans" at 25 points becomes "Noto Sans 25.000000". Weight and slant are not in the
// text, so fontFromString() does not bring them back.
QString WatermarkPage::fontString(const QFont& font) {
  return QString("%1 %2").arg(font.family()).arg(font.pointSizeF(), 0, 'f', 6);
}

std::optional<QFont> WatermarkPage::fontFromString(const QString& text) {
  const qsizetype blank = text.lastIndexOf(' ');
  // The last blank is the separator because a family name may hold blanks itself. -1 means there
  // is no blank, 0 that the family is empty.
  if (blank <= 0) return std::nullopt;
  const QString family = text.left(blank);
  bool ok = false;
  const double size = text.mid(blank + 1).toDouble(&ok);
  // The test for a positive size also refuses the -1 that pointSizeF() gives for a font set in
  // pixels.
  if (!ok || size <= 0 || !QFontDatabase::families().contains(family)) return std::nullopt;
  QFont f(family);
  f.setPointSizeF(size);
  return f;
}

// Callers must have updated v_ and attributes_ already, as both are published here whole,
// whichever key is written. The dictionary is read afresh so that its other keys survive the
// write.
void WatermarkPage::storeKey(const QString& key, const QVariant& value) {
  QVariantMap copy = UserDefaults::standard().dictionaryForKey(kSettingsKey);
  copy[key] = value;
  UserDefaults::standard().setObject(kSettingsKey, copy);
  UserDefaults::standard().synchronize();
  // The lock is taken only after the settings are saved, so a reader on another thread waits for
  // two assignments and not for the disk.
  std::lock_guard lock(shared_->m);
  shared_->values = v_;
  shared_->attributes = attributes_;
}

void WatermarkPage::setupWatermarkDefaultSettings() {
  QVariantMap d = UserDefaults::standard().dictionaryForKey(kSettingsKey);
  // Only a wholly empty dictionary gets the defaults. In one that has some keys, a missing key
  // reads as 0, false or empty text below.
  if (d.isEmpty()) {
    QColor grey = lightGrey();
    grey.setAlphaF(0.75f);
    d = {{"WatermarkPlacementKey", 0},
         {"WatermarkDirectionKey", 0},
         {"WatermarkTransparencyKey", 0.75},
         {"WatermarkTextKey", "Confidential, do not copy"},
         {"WatermarkTextAttributesKey", QVariantMap{{kColorAttribute, colorString(grey)},
                                                    {kFontAttribute, fontString(systemFont())}}},
         {"WatermarkDateStampKey", false},
         {"WatermarkTimeStampKey", false}};
    UserDefaults::standard().setObject(kSettingsKey, d);
    UserDefaults::standard().synchronize();
  }
  // showValues() indexes its button arrays with these two, so a stored placement of 12 must become
  // 8 before it gets there.
  v_.placement = std::clamp(d.value("WatermarkPlacementKey").toInt(), 0, 8);
  v_.direction = std::clamp(d.value("WatermarkDirectionKey").toInt(), 0, 3);
  v_.transparency = d.value("WatermarkTransparencyKey").toDouble();
  attributes_ = d.value("WatermarkTextAttributesKey").toMap();
  v_.watermarkString = d.value("WatermarkTextKey").toString();
  v_.useDateStamp = d.value("WatermarkDateStampKey").toBool();
  v_.useTimeStamp = d.value("WatermarkTimeStampKey").toBool();
  // Text that cannot be read leaves the colour empty, and storedColor() then answers with light
  // grey. The font falls back to the system font at once, for instance when its family is no
  // longer installed.
  v_.fontColor = colorFromString(attributes_.value(kColorAttribute).toString());
  v_.choosedFont = fontFromString(attributes_.value(kFontAttribute).toString()).value_or(systemFont());
  {
    std::lock_guard lock(shared_->m);
    shared_->values = v_;
    shared_->attributes = attributes_;
  }
  showValues();
}

void WatermarkPage::showValues() {
  // Blocking the button's signals keeps a load from being stored as a change. The button that goes
  // off is not blocked, but its toggled(false) is ignored by the handler.
  const auto quietly = [](QAbstractButton* b, bool on) {
    const QSignalBlocker block(b);
    b->setChecked(on);
  };
  quietly(placements_[v_.placement], true);
  quietly(directions_[v_.direction], true);
  text_->setText(v_.watermarkString);
  const QSignalBlocker block(slider_);
  // A transparency of 0.75 puts the slider at (1 - 0.75) * 1000 = 250. Without the blocker above,
  // valueChanged would store the value again and rebuild the text attributes.
  slider_->setValue(qRound((1 - v_.transparency) * kSliderSteps));
  quietly(date_, v_.useDateStamp);
  quietly(time_, v_.useTimeStamp);
}

void WatermarkPage::placementSelectAction(int placement) {
  if (placement < 0 || placement > 8) return;
  // When the call comes from the button itself it is already checked, so this does nothing and the
  // recursion ends. Called directly, it emits toggled and runs this method once more inside,
  // storing the same value twice.
  placements_[placement]->setChecked(true);
  v_.placement = placement;
  storeKey("WatermarkPlacementKey", placement);
}

void WatermarkPage::directionSelectAction(int direction) {
  if (direction < 0 || direction > 3) return;
  // Works as in placementSelectAction(): setChecked() emits only on a real change, so the nested
  // call stops after one level.
  directions_[direction]->setChecked(true);
  v_.direction = direction;
  storeKey("WatermarkDirectionKey", direction);
}

// Reads the colour from the stored text and not from v_.fontColor, which may be empty.
QColor WatermarkPage::storedColor() const {
  return colorFromString(attributes_.value(kColorAttribute).toString()).value_or(lightGrey());
}

// Writes both entries anew from v_, so a caller sets v_.fontColor and v_.choosedFont before
// calling. An empty one is stored as light grey or the system font.
void WatermarkPage::rebuildTextAttributes() {
  attributes_ = {{kColorAttribute, colorString(v_.fontColor.value_or(lightGrey()))},
                 {kFontAttribute, fontString(v_.choosedFont.value_or(systemFont()))}};
  storeKey("WatermarkTextAttributesKey", attributes_);
}

void WatermarkPage::transparencySliderAction(int value) {
  // Position 250 gives 1 - 250 / 1000 = 0.75, the reverse of the sum in showValues().
  v_.transparency = 1.0 - double(value) / kSliderSteps;
  storeKey("WatermarkTransparencyKey", v_.transparency);
  QColor c = storedColor();
  // The colour's alpha repeats the transparency value, so both keys must be written on a slider
  // move. changeFont() and changeColor() keep the same rule.
  c.setAlphaF(float(v_.transparency));
  v_.fontColor = c;
  rebuildTextAttributes();
}

void WatermarkPage::changeFont(const QFont& font) {
  v_.choosedFont = font;
  QColor c = storedColor();
  c.setAlphaF(float(v_.transparency));
  v_.fontColor = c;
  rebuildTextAttributes();
}

void WatermarkPage::changeColor(const QColor& color) {
  QColor c = color.isValid() ? color : lightGrey();
  // The alpha that came with the chosen colour is replaced, so only the slider decides it.
  c.setAlphaF(float(v_.transparency));
  v_.fontColor = c;
  rebuildTextAttributes();
}

void WatermarkPage::useDateStampAction(bool on) {
  v_.useDateStamp = on;
  storeKey("WatermarkDateStampKey", on);
}

void WatermarkPage::useTimeStampAction(bool on) {
  v_.useTimeStamp = on;
  storeKey("WatermarkTimeStampKey", on);
}

void WatermarkPage::controlTextDidChange(const QString& text) {
  // editingFinished also comes when the field loses the focus. If that happens once the page is
  // hidden, the text is not stored, so the focus has to leave the field before a page switch.
  if (!isVisible()) return;
  v_.watermarkString = text;
  storeKey("WatermarkTextKey", text);
}

void WatermarkPage::fontChooseAction() {
  auto* dialog = new QFontDialog(v_.choosedFont.value_or(systemFont()), window());
  dialog->setObjectName("watermarkFontDialog");
  dialog->setOption(QFontDialog::DontUseNativeDialog);
  // The dialog is a child of the window and may be gone when the answer comes, hence the QPointer.
  // An answer other than Accepted changes nothing, and the dialog is deleted either way.
  Prompter::shared().beginDialogSheet(window(), dialog, [this, dialog = QPointer<QFontDialog>(dialog)](int result) {
    if (!dialog) return;
    if (result == QDialog::Accepted) changeFont(dialog->selectedFont());
    dialog->deleteLater();
  });
}

void WatermarkPage::colorChooseAction() {
  auto* dialog = new QColorDialog(storedColor(), window());
  dialog->setObjectName("watermarkColorDialog");
  dialog->setOption(QColorDialog::DontUseNativeDialog);
  Prompter::shared().beginDialogSheet(window(), dialog, [this, dialog = QPointer<QColorDialog>(dialog)](int result) {
    if (!dialog) return;
    if (result == QDialog::Accepted) changeColor(dialog->selectedColor());
    dialog->deleteLater();
  });
}

// Returns a copy made under the lock, so the caller holds one consistent set while the page goes
// on changing.
WatermarkSettings WatermarkPage::settings() const {
  std::lock_guard lock(shared_->m);
  return shared_->values;
}

QVariantMap WatermarkPage::textAttributes() const {
  std::lock_guard lock(shared_->m);
  return shared_->attributes;
}

std::function<WatermarkSettings()> WatermarkPage::reader() const {
  // Captures the shared block and not the page, so the reader still works after the page is
  // destroyed and then gives the last published values.
  return [shared = shared_] {
    std::lock_guard lock(shared->m);
    return shared->values;
  };
}

}  // namespace quova

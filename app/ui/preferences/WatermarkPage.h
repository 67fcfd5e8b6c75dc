// The Watermark page: the text watermark's placement (nine buttons), direction (four), opacity slider,
// text, font and colour, and date and time stamps, kept in the one dictionary "WatermarkSettingsKey"
// (made with its defaults on a fresh account). Every change replaces its key in a fresh copy of the
// dictionary, which is written and saved at once. The current values are what the picture steps read,
// from any thread, through settings().
#pragma once

#include <QColor>
#include <QFont>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <mutex>
#include <optional>

#include "core/documents/PictureSteps.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace quova {

class WatermarkPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPlacementTagBase = 3000;
  static constexpr int kDirectionTagBase = 2000;
  // The two entries of the text attributes.
  static inline const QString kColorAttribute = QStringLiteral("ForegroundColor");
  static inline const QString kFontAttribute = QStringLiteral("FontName");

  explicit WatermarkPage(QWidget* parent = nullptr);

  // Makes the defaults when needed, loads the values and shows them.
  void setupWatermarkDefaultSettings();
  void placementSelectAction(int placement);
  void directionSelectAction(int direction);
  void transparencySliderAction(int value);
  void useDateStampAction(bool on);
  void useTimeStampAction(bool on);
  // The font and colour dialogs' answers.
  void changeFont(const QFont& font);
  void changeColor(const QColor& color);
  void controlTextDidChange(const QString& text);
  // Opens the font dialog (a sheet through the prompter), or the colour dialog.
  void fontChooseAction();
  void colorChooseAction();

  // The current values, safe to read from any thread.
  WatermarkSettings settings() const;
  QVariantMap textAttributes() const;
  // What the picture steps install: a reader of the shared values that outlives no one.
  std::function<WatermarkSettings()> reader() const;

  // "r g b a" in decimals, and "FAMILY SIZE" split at its last blank.
  static QString colorString(const QColor& color);
  static std::optional<QColor> colorFromString(const QString& text);
  static QString fontString(const QFont& font);
  static std::optional<QFont> fontFromString(const QString& text);
  static QFont systemFont();
  static QColor lightGrey();

  QLineEdit* textField() const { return text_; }
  QSlider* transparencySlider() const { return slider_; }
  QAbstractButton* placementButton(int placement) const { return placements_[placement]; }
  QAbstractButton* directionButton(int direction) const { return directions_[direction]; }
  QCheckBox* useDateStampCheck() const { return date_; }
  QCheckBox* useTimeStampCheck() const { return time_; }
  QPushButton* fontButton() const { return font_; }
  QPushButton* colorButton() const { return color_; }

 private:
  void storeKey(const QString& key, const QVariant& value);
  void rebuildTextAttributes();
  void showValues();
  QColor storedColor() const;

  struct Shared {
    mutable std::mutex m;
    WatermarkSettings values;
    QVariantMap attributes;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  WatermarkSettings v_;
  QVariantMap attributes_;

  QLineEdit* text_;
  QSlider* slider_;
  QCheckBox* date_;
  QCheckBox* time_;
  QPushButton* font_;
  QPushButton* color_;
  QAbstractButton* placements_[9];
  QAbstractButton* directions_[4];
};

}  // namespace quova

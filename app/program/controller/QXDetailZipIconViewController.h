// One archive of the drop window's lists: its file name with the extension greyed, the icon of its
// kind, and where it lies: its folder as a link that reveals the archive in the file manager, or, for
// an archive opened from a cloud account, the service's name without a link. Selection recolours the
// texts; an item that shows no archive ignores it.
#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QLabel>
#include <QWidget>
#include <optional>

#include "base/shell/QXDetailZipIconViewItem.h"

namespace quova {

class QXDetailZipIconViewController : public QWidget {
  Q_OBJECT

 public:
  // The selected look of the labels and links.
  static QColor selectedLabelColor() { return QColor::fromRgbF(184 / 255.0, 200 / 255.0, 241 / 255.0, 1); }
  static QColor lightGrey() { return QColor(170, 170, 170); }

  explicit QXDetailZipIconViewController(QWidget* parent = nullptr);

  void setRepresentedObject(const std::optional<QXDetailZipIconViewItem>& item);
  const std::optional<QXDetailZipIconViewItem>& representedObject() const { return item_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

  // A file name's parts and colours: the part before the extension in the text colour, the extension
  // with its dot in grey (the whole name in the text colour without one); white throughout when selected.
  struct ColoredPart {
    QString text;
    QColor color;
  };
  static QList<ColoredPart> fileNameColoredString(const QString& name, bool selected, const QColor& text = Qt::black);
  // The parts as rich text.
  static QString coloredHtml(const QList<ColoredPart>& parts);

  // Follows a link of pathText (the archive revealed in its folder) or of another label (opened).
  bool clickedOnLink(QLabel* label, const QString& link);
  // The bus the reveal asks the file manager on.
  void setBus(const QDBusConnection& bus) { bus_ = bus; }

  QLabel* name() const { return name_; }
  QLabel* icon() const { return icon_; }
  QLabel* pathText() const { return pathText_; }
  QLabel* inText() const { return inText_; }
  // The colours the texts have now.
  QColor inTextColor() const { return inColor_; }
  QColor linkColor() const { return linkColor_; }
  QString pathLink() const { return pathLink_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void recolor();
  void setHyperlink(QLabel* label, const QString& text, const QString& link);

  std::optional<QXDetailZipIconViewItem> item_;
  bool selected_ = false;
  QString fileName_;
  QString pathLink_, pathPlain_;
  QColor inColor_, linkColor_;
  QLabel *name_, *icon_, *inText_, *pathText_;
  QDBusConnection bus_ = QDBusConnection::sessionBus();
};

}  // namespace quova

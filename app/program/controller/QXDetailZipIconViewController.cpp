// The texts are rich-text labels: the name in two coloured spans, the folder as a link whose target is
// the folder's path percent-escaped as UTF-8. The name's text colour follows the palette (black in the
// light look).
#include "program/controller/QXDetailZipIconViewController.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "base/shell/TextUtilities.h"
#include "core/documents/DocumentStrings.h"
#include "platform/Workspace.h"

namespace quova {

QXDetailZipIconViewController::QXDetailZipIconViewController(QWidget* parent) : QWidget(parent) {
  setObjectName("DetailedZipIconView");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 4, 6, 4);
  icon_ = new QLabel(this);
  icon_->setObjectName("icon");
  icon_->setFixedSize(40, 40);
  row->addWidget(icon_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  name_ = new QLabel(this);
  name_->setObjectName("name");
  name_->setTextFormat(Qt::RichText);
  name_->setMinimumWidth(60);
  texts->addWidget(name_);
  auto* where = new QHBoxLayout;
  inText_ = new QLabel(localizedString("in"), this);
  inText_->setObjectName("inText");
  where->addWidget(inText_);
  pathText_ = new QLabel(this);
  pathText_->setObjectName("pathText");
  pathText_->setTextFormat(Qt::RichText);
  pathText_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // Links stay with linkActivated, because their target is an escaped folder path without a scheme
  // and not a URL that the desktop could open.
  pathText_->setOpenExternalLinks(false);
  connect(pathText_, &QLabel::linkActivated, this, [this](const QString& link) { clickedOnLink(pathText_, link); });
  where->addWidget(pathText_, 1);
  texts->addLayout(where);
  row->addLayout(texts, 1);
  recolor();
}

QList<QXDetailZipIconViewController::ColoredPart> QXDetailZipIconViewController::fileNameColoredString(
    const QString& name, bool selected, const QColor& text) {
  if (selected) return {{name, Qt::white}};
  // "photo.tar.gz" splits at the last dot into "photo.tar" and a grey ".gz". "README" has no dot
  // and ".profile" has it at 0, so both stay whole in one colour.
  const int dot = name.lastIndexOf('.');
  if (dot <= 0) return {{name, text}};
  return {{name.left(dot), text}, {name.mid(dot), QColor(128, 128, 128)}};
}

// Names are escaped because the label reads rich text: "a<b>.zip" would otherwise lose its "<b>"
// as a tag.
QString QXDetailZipIconViewController::coloredHtml(const QList<ColoredPart>& parts) {
  QString html;
  for (const ColoredPart& p : parts)
    html += QString("<span style=\"color:%1\">%2</span>").arg(p.color.name(), p.text.toHtmlEscaped());
  return html;
}

void QXDetailZipIconViewController::setRepresentedObject(const std::optional<QXDetailZipIconViewItem>& item) {
  item_ = item;
  // Without an item the labels keep what they last showed, and setSelected() does nothing until
  // one is set.
  if (!item) return;
  const QString path = item->url.toLocalFile();
  fileName_ = QFileInfo(path).fileName();
  name_->setToolTip(TextUtilities::plainToolTip(path));
  const QIcon icon = Workspace::iconForFile(path);
  if (!icon.isNull()) icon_->setPixmap(icon.pixmap(QSize(36, 36)));
  if (item->isCloudEntry) {
    // A cloud entry has no local folder to reveal, so its empty link makes recolor() draw the
    // service name as plain text.
    setHyperlink(pathText_, item->cloudServiceName, {});
  } else {
    const QString folder = QFileInfo(path).absolutePath();
    setHyperlink(pathText_, QFileInfo(folder).fileName(), folder);
  }
  recolor();
}

// Only stores the text and link; recolor() draws them, so it has to follow. Slashes stay readable
// while the rest is escaped: "/tmp/a b" becomes "/tmp/a%20b".
void QXDetailZipIconViewController::setHyperlink(QLabel* label, const QString& text, const QString& link) {
  if (label == pathText_) {
    pathLink_ = link.isEmpty() ? QString() : QString::fromUtf8(QUrl::toPercentEncoding(link, "/"));
    pathPlain_ = text;
  }
}

void QXDetailZipIconViewController::setSelected(bool selected) {
  if (!item_) return;
  selected_ = selected;
  recolor();
}

void QXDetailZipIconViewController::recolor() {
  const QColor text = palette().color(QPalette::WindowText);
  // A window colour with a grey value under 128 counts as dark and keeps the palette's text
  // colour: (50,50,50) gives 50, so dark, while (240,240,240) gives 240 and black text.
  const QColor base = qGray(palette().color(QPalette::Window).rgb()) < 128 ? text : QColor(Qt::black);
  inColor_ = selected_ ? selectedLabelColor() : lightGrey();
  linkColor_ = inColor_;
  name_->setText(coloredHtml(fileNameColoredString(fileName_, selected_, base)));
  inText_->setStyleSheet(QString("color:%1").arg(inColor_.name()));
  if (!pathLink_.isEmpty()) {
    pathText_->setText(QString("<a href=\"%1\" style=\"color:%2; text-decoration:underline\">%3</a>")
                           .arg(pathLink_.toHtmlEscaped(), linkColor_.name(), pathPlain_.toHtmlEscaped()));
    pathText_->setCursor(Qt::PointingHandCursor);
  } else {
    pathText_->setText(QString("<span style=\"color:%1\">%2</span>").arg(linkColor_.name(), pathPlain_.toHtmlEscaped()));
    pathText_->unsetCursor();
  }
}

bool QXDetailZipIconViewController::clickedOnLink(QLabel* label, const QString& link) {
  if (label == pathText_) {
    // Undoes the escaping from setHyperlink() and adds the shown file's name, so "/tmp/a%20b" with
    // "x.zip" reveals "/tmp/a b/x.zip".
    const QString folder = QUrl::fromPercentEncoding(link.toUtf8());
    return Workspace::revealInFileManager({folder + "/" + fileName_}, bus_);
  }
  return Workspace::openUrl(QUrl(link));
}

void QXDetailZipIconViewController::changeEvent(QEvent* event) {
  // The colours are written into the HTML and the style sheet, so a change of theme reaches them
  // only when the texts are built again.
  if (event->type() == QEvent::PaletteChange) recolor();
  QWidget::changeEvent(event);
}

}  // namespace quova

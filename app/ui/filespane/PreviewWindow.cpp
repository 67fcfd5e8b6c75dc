// Images and PDFs come through the Thumbnailer at 800 pixels; text is read up to 64 KiB.
#include "ui/filespane/PreviewWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "platform/Thumbnailer.h"

namespace quova {

// Previews a list of items one at a time in a single window that is created at the first call and
// reused. showItems() stores the list and starts at its first item; setCurrentIndex() then picks
// the text page or the image page for the item, and the arrow keys step through the list by
// calling it again. Closing only hides the window, so the next showItems() brings it back.
PreviewWindow& PreviewWindow::shared() {
  static PreviewWindow* w = new PreviewWindow;
  return *w;
}

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("previewWindow");
  resize(720, 560);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  image_ = new QLabel(stack_);
  image_->setAlignment(Qt::AlignCenter);
  text_ = new QPlainTextEdit(stack_);
  text_->setReadOnly(true);
  stack_->addWidget(image_);
  stack_->addWidget(text_);
  col->addWidget(stack_);
}

void PreviewWindow::showItems(const QList<QXExpandedNodePreview>& items) {
  // Stored first, because setCurrentIndex() clamps against this list and reads from it.
  items_ = items;
  setCurrentIndex(0);
  show();
  raise();
}

void PreviewWindow::setCurrentIndex(int index) {
  if (items_.isEmpty()) return;
  // Stepping past an end stays there instead of wrapping: with three items, index 3 becomes 2 and
  // -1 becomes 0.
  current_ = std::clamp(index, 0, int(items_.size()) - 1);
  const QXExpandedNodePreview& item = items_[current_];
  setWindowTitle(item.previewItemTitle);
  static const QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(item.path);
  // Types derived from plain text, such as source code, count as text too.
  if (!item.isFolder && type.inherits("text/plain")) {
    QFile f(item.path);
    f.open(QIODevice::ReadOnly);
    text_->setPlainText(QString::fromUtf8(f.read(64 * 1024)));
    stack_->setCurrentWidget(text_);
    kind_ = "text";
    return;
  }
  // Folders skip the thumbnailer; they and files that yield no image fall to the theme icon below.
  const QImage image = item.isFolder ? QImage() : Thumbnailer::thumbnail(item.path, 800);
  if (!image.isNull()) {
    image_->setPixmap(QPixmap::fromImage(image));
    kind_ = "image";
  } else {
    image_->setPixmap(QIcon::fromTheme(item.isFolder ? "folder" : type.iconName()).pixmap(128, 128));
    kind_ = "icon";
  }
  stack_->setCurrentWidget(image_);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) setCurrentIndex(current_ + 1);
  else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) setCurrentIndex(current_ - 1);
  else if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) close();
  else QWidget::keyPressEvent(event);
}

}  // namespace quova

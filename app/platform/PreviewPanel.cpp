// A text file shows its first 64 KiB; an image is read by QImageReader at no more than the window's
// size; a PDF gives its first page through the thumbnailer. Anything else, or a file none of those can
// read, shows its icon and facts, so a damaged picture never leaves the window blank.
#include "platform/PreviewPanel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "platform/Thumbnailer.h"
#include "platform/Workspace.h"

namespace quova::PreviewPanel {

namespace {

constexpr qint64 kTextLimit = 64 * 1024;

// The functions at the end of the file read this window's public fields directly. Buttons, keys,
// setItems and showIndex all step through showAt, which fills one page of the stack and records
// its name in kind_, so the page on view and the answer of currentKind change together.
class PanelWindow final : public QWidget {
 public:
  PanelWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName("QuickLookPanel");
    setWindowTitle("Quick Look");
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    // Plain text is forced because a QLabel otherwise guesses the format, and a file named
    // "<b>a</b>.txt" would be drawn as markup.
    title_->setTextFormat(Qt::PlainText);
    title_->setObjectName("previewTitle");
    title_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);
    stack_ = new QStackedWidget(this);
    image_ = new QLabel(stack_);
    image_->setObjectName("previewImage");
    image_->setAlignment(Qt::AlignCenter);
    text_ = new QPlainTextEdit(stack_);
    text_->setObjectName("previewText");
    text_->setReadOnly(true);
    auto* facts = new QWidget(stack_);
    auto* factsLayout = new QVBoxLayout(facts);
    icon_ = new QLabel(facts);
    icon_->setAlignment(Qt::AlignCenter);
    facts_ = new QLabel(facts);
    facts_->setTextFormat(Qt::PlainText);
    facts_->setObjectName("previewFacts");
    facts_->setAlignment(Qt::AlignCenter);
    factsLayout->addStretch();
    factsLayout->addWidget(icon_);
    factsLayout->addWidget(facts_);
    factsLayout->addStretch();
    // The order of these three calls fixes the page numbers used with setCurrentIndex below: 0
    // image, 1 text, 2 facts.
    stack_->addWidget(image_);
    stack_->addWidget(text_);
    stack_->addWidget(facts);
    layout->addWidget(stack_, 1);
    auto* row = new QHBoxLayout;
    previous_ = new QPushButton("\u25C0", this);
    previous_->setObjectName("previousButton");
    next_ = new QPushButton("\u25B6", this);
    next_->setObjectName("nextButton");
    row->addStretch();
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addStretch();
    layout->addLayout(row);
    // The step may go out of range here, since showAt clamps it.
    connect(previous_, &QPushButton::clicked, this, [this] { showAt(index_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showAt(index_ + 1); });
  }

  void setItems(const QList<Item>& items) {
    items_ = items;
    showAt(0);
  }
  // Tries the view that suits the file's type and returns once it has content. A file that cannot
  // be opened or decoded drops out of its branch to the facts page at the end, not to another
  // branch.
  void showAt(int index) {
    if (items_.isEmpty()) {
      index_ = -1;
      kind_.clear();
      title_->clear();
      return;
    }
    // With three items, index 3 becomes 2 and -1 becomes 0. The empty list has to be handled
    // before this, as it has no index to clamp to.
    index_ = qBound(0, index, int(items_.size()) - 1);
    const Item& item = items_.at(index_);
    title_->setText(item.title);
    previous_->setEnabled(index_ > 0);
    next_->setEnabled(index_ + 1 < items_.size());
    const QFileInfo info(item.path);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    if (info.isFile() && mime.name().startsWith("image/")) {
      QImageReader reader(item.path);
      QSize size = reader.size();
      // The target is never larger than the picture, so this only shrinks: 3200x1000 is bounded to
      // 1600x1000 and then fitted to 1600x500, while 800x600 stays as it is. Setting the size
      // before read() lets the reader deliver the smaller image directly. A format that doesn't
      // tell its size beforehand is read unscaled.
      if (size.isValid()) size.scale(size.boundedTo(QSize(1600, 1200)), Qt::KeepAspectRatio);
      if (size.isValid()) reader.setScaledSize(size);
      const QImage image = reader.read();
      if (!image.isNull()) return showImage(image);
    } else if (info.isFile() && mime.inherits("application/pdf")) {
      const QImage page = Thumbnailer::thumbnail(item.path, 1024);
      if (!page.isNull()) return showImage(page);
    } else if (info.isFile() && mime.inherits("text/plain")) {
      QFile f(item.path);
      if (f.open(QIODevice::ReadOnly)) {
        text_->setPlainText(QString::fromUtf8(f.read(kTextLimit)));
        kind_ = "text";
        stack_->setCurrentIndex(1);
        return;
      }
    }
    icon_->setPixmap(Workspace::iconForFile(item.path).pixmap(128, 128));
    QStringList lines{item.title};
    if (info.isDir()) lines << "Folder";
    else lines << QLocale().formattedDataSize(info.size()) << mime.comment();
    // A path that no longer exists has no date to show, so the line is left out.
    if (info.exists()) lines << QLocale().toString(info.lastModified(), QLocale::LongFormat);
    facts_->setText(lines.join('\n'));
    kind_ = "facts";
    stack_->setCurrentIndex(2);
  }
  void showImage(const QImage& image) {
    // The fallback size serves when the stack has no area yet.
    const QSize room = stack_->size().isValid() && !stack_->size().isEmpty() ? stack_->size() : QSize(600, 440);
    // An image that fits in both directions is shown at its own size, never enlarged. In a room of
    // 600x440, an 800x300 image is bounded to 600x300, which differs from its size, so it is
    // scaled to 600x225.
    image_->setPixmap(QPixmap::fromImage(image.size().boundedTo(room) == image.size()
                                             ? image
                                             : image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    kind_ = "image";
    stack_->setCurrentIndex(0);
  }

  int index_ = -1;
  QString kind_;
  QList<Item> items_;
  QLabel* title_;
  std::function<void()> closed;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) hide();
    else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) showAt(index_ - 1);
    else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) showAt(index_ + 1);
    else QWidget::keyPressEvent(event);
  }
  // Closing the window, Space, Escape and orderOut all end in a hide, so the handler is called
  // from this one place.
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    if (closed) closed();
  }

 private:
  QStackedWidget* stack_;
  QLabel* image_;
  QPlainTextEdit* text_;
  QLabel* icon_;
  QLabel* facts_;
  QPushButton* previous_;
  QPushButton* next_;
};

QPointer<PanelWindow>& panel() {
  // The QPointer turns null if the window is deleted, and make() then builds a new one.
  static QPointer<PanelWindow> p;
  return p;
}
std::function<void()>& closedHandler() {
  // Kept outside the window, so a handler can be set before the window exists.
  static std::function<void()> h;
  return h;
}

PanelWindow* make() {
  if (!panel()) {
    panel() = new PanelWindow;
    // An open preview must not keep the application running after its last ordinary window has
    // closed.
    panel()->setAttribute(Qt::WA_QuitOnClose, false);
    // The handler is looked up at each hide, so a later setClosedHandler takes effect on an
    // existing window. An empty one is skipped, as calling it would throw.
    panel()->closed = [] {
      if (closedHandler()) closedHandler()();
    };
  }
  return panel();
}

}  // namespace

bool sharedPreviewPanelExists() { return panel() != nullptr; }
bool isVisible() { return panel() && panel()->isVisible(); }

void showItems(const QList<Item>& items) {
  PanelWindow* p = make();
  // Shown before the items are set, so that the layout has given the stack its real size when
  // showImage measures it.
  p->show();
  p->setItems(items);
  p->raise();
  p->activateWindow();
}

void orderOut() {
  if (panel()) panel()->hide();
}

QString currentTitle() { return isVisible() ? panel()->title_->text() : QString(); }
QString currentKind() { return isVisible() ? panel()->kind_ : QString(); }
int currentIndex() { return isVisible() ? panel()->index_ : -1; }
// Does nothing until showItems has made the window.
void showIndex(int index) {
  if (panel()) panel()->showAt(index);
}
void setClosedHandler(std::function<void()> handler) { closedHandler() = std::move(handler); }
QWidget* window() { return panel(); }

}  // namespace quova::PreviewPanel

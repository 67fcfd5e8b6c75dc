// The list is built as HTML from the table of components, so it stays one place to change.
#include "ui/about/QXAcknowledgementController.h"

#include <QFrame>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/Prompter.h"

namespace quova {

// Each row needs its three strings in this order, because the constructor reads c[0], c[1] and
// c[2] without checking the length. The order of the rows is the order on screen.
QList<QStringList> QXAcknowledgementController::components() {
  return {
      {"Qt 6", "the application framework: widgets, networking, D-Bus, PDF, SVG, web engine", "GNU LGPL 3.0"},
      {"zlib", "Deflate streams", "zlib licence"},
      {"libbzip2", "bzip2 compression", "bzip2 licence (BSD-style)"},
      {"liblzma (XZ Utils)", "LZMA, LZMA2, BCJ and Delta filters, xz", "BSD Zero Clause (0BSD) / public domain"},
      {"Zstandard (libzstd)", "Zstandard compression", "BSD 3-Clause"},
      {"WavPack (libwavpack)", "lossless audio compression in Zipx", "BSD 3-Clause"},
      {"libarchive", "reading RAR archives", "BSD 2-Clause"},
      {"p7zip (7z.so)", "the outside 7z module", "GNU LGPL 2.1 with the unRAR restriction"},
      {"libsecret", "passwords in the desktop's keyring", "GNU LGPL 2.1 or later"},
      {"libcurl", "the cloud services' transfers", "curl licence (MIT-style)"},
      {"JSON for Modern C++ (nlohmann/json)", "the cloud services' messages", "MIT"},
      {"rclone", "cloud accounts, driven over its remote-control interface (not linked)", "MIT"},
  };
}

QXAcknowledgementController::QXAcknowledgementController(QWidget* parent) : QDialog(parent) {
  setObjectName("acknowledgements");
  setWindowTitle("Acknowledgements");
  titleTextView_ = new QTextBrowser(this);
  titleTextView_->setObjectName("titleTextView");
  titleTextView_->setFrameShape(QFrame::NoFrame);
  titleTextView_->setHtml("<h2>Acknowledgements</h2><p>Quova is built on the work of these projects, with thanks.</p>");
  // The height is fixed and the scroll bar is off, so a longer heading or a larger font needs a
  // larger value here to stay fully visible.
  titleTextView_->setFixedHeight(84);
  titleTextView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  seperateLine_ = new QFrame(this);
  seperateLine_->setObjectName("seperateLine");
  seperateLine_->setFixedHeight(1);
  // A frame without a shape paints nothing by itself. Filling the background is what makes the
  // palette's Window colour below appear as the line.
  seperateLine_->setAutoFillBackground(true);
  QPalette line = seperateLine_->palette();
  line.setColor(QPalette::Window, QColor::fromRgbF(0, 0, 0.5));
  seperateLine_->setPalette(line);
  contentTextView_ = new QTextBrowser(this);
  contentTextView_->setObjectName("contentTextView");
  contentTextView_->setFrameShape(QFrame::NoFrame);
  // Otherwise a clicked link would make the browser load its target in place of the list.
  contentTextView_->setOpenLinks(false);
  QString html;
  // The texts are escaped so that a character such as "&" or "<" in a row is shown and not read as
  // markup. The three values go in with one arg call, so a "%1" inside a value would not be
  // replaced in turn. The zlib row becomes "zlib", a dash, "Deflate streams.", then "Licence: zlib
  // licence" on the next line.
  for (const QStringList& c : components())
    html += QString("<p><b>%1</b> &mdash; %2.<br/>Licence: %3</p>")
                .arg(c[0].toHtmlEscaped(), c[1].toHtmlEscaped(), c[2].toHtmlEscaped());
  contentTextView_->setHtml(html);
  auto* close = new QPushButton("Close", this);
  close->setObjectName("closeButton");
  // This button ends the run as accepted, while closing the window ends it as rejected.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titleTextView_);
  layout->addWidget(seperateLine_);
  layout->addWidget(contentTextView_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  resize(520, 460);
}

// Going through the shared prompter lets a test answer the dialog with a scripted one.
int QXAcknowledgementController::runModal() { return Prompter::shared().runDialog(this); }

}  // namespace quova

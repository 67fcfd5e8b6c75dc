// The bar rebuilds its path cells only when the path changes; everything else is set from the state on
// each refresh. The description takes the width the layout leaves it (its own width is ignored) and is
// elided again whenever that width changes.
#include "ui/window/ZipBarView.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/shell/TextUtilities.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/ByteCountText.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowValueTransformers.h"
#include "platform/Workspace.h"
#include "ui/window/QXBarGraphView.h"
#include "ui/window/QXCancelButton.h"
#include "ui/window/QXDragAndDropImageView.h"
#include "ui/window/QXTexturedPopupButton.h"
#include "ui/window/WindowImages.h"

namespace quova {

// Shows an archive's state on two stacked pages: one with name, description, path cells, sizes and
// burn controls, the other with the progress of a running operation. The bar controller holds the
// state, and its changed signal runs refresh, which picks the page and copies the values into the
// widgets; clicks go back to the controllers. The full name and description are kept beside the
// labels, so that both can be shortened afresh whenever a label's width or font changes. The
// progress bar is painted from cached picture pieces.
SlicedProgressBar::SlicedProgressBar(QWidget* parent) : QWidget(parent) {
  setObjectName("progressIndicator");
  setFixedHeight(10);
}

void SlicedProgressBar::setValue(double value) {
  // paintEvent relies on this range: it compares with exactly 1.0 to draw the closing cap, so 1.2
  // has to become 1.0.
  value_ = std::clamp(value, 0.0, 1.0);
  update();
}

void SlicedProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int capW = 8, H = height(), W = width();
  const qreal dpr = devicePixelRatioF();
  if (piecesHeight_ != H || piecesRatio_ != dpr) {
    // The middles are even along their width: one cap-wide piece stretches over any width, so the six
    // pieces are drawn once per height and pixel ratio, not at every width the bar fills.
    std::size_t i = 0;
    // The loop order fixes the layout of the array: background in 0 to 2, mercury in 3 to 5, each
    // as left, repeat, right. The kind * 3 below depends on it.
    for (const char* kind : {"background", "mercury"})
      for (const char* part : {"left", "repeat", "right"})
        pieces_[i++] = windowImage(QString("progress-%1-%2").arg(kind, part), QSize(capW, H), dpr);
    piecesHeight_ = H;
    piecesRatio_ = dpr;
  }
  auto draw = [&](std::size_t kind, int width, bool rightCap) {
    const QPixmap* piece = &pieces_[kind * 3];
    p.drawPixmap(QRect(0, 0, capW, H), piece[0]);
    // The middle is drawn only when something is left between two caps: a width of 100 gives 84
    // pixels starting at 8, a width of 16 gives none.
    if (width > 2 * capW) p.drawPixmap(QRect(capW, 0, width - 2 * capW, H), piece[1]);
    // This cap sits at the end of the widget, not of the given width, so the fill gets it only
    // when the value is full.
    if (rightCap) p.drawPixmap(QRect(W - capW, 0, capW, H), piece[2]);
  };
  draw(0, W, true);
  if (value_ > 0) {
    // Rounding up gives any value above 0 a width of at least 1, and the left cap is then drawn
    // whole: 0.001 of 200 pixels already shows it.
    const int fill = int(std::ceil(float(value_) * float(W)));
    draw(1, fill, value_ == 1.0);
  }
}

// Builds both pages once. The status page is added first and the progress page second, and refresh
// selects them by those positions. The closing refresh fills the widgets, as the signal alone
// would leave them blank until the first change.
ZipBarView::ZipBarView(QXZipArchiveViewController* viewController, QWidget* parent)
    : QWidget(parent), vc_(viewController), bar_(viewController->zipBarController()), archive_(viewController->zipArchive()) {
  setObjectName("zipBar");
  setFixedHeight(kHeight);
  setAttribute(Qt::WA_StyledBackground, false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_);

  // The labels lie on the bar's own picture, not on the palette's Window colour, so their text is
  // white in both looks.
  auto whiteText = [](QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    w->setPalette(pal);
  };

  // Status view.
  auto* status = statusBackground_ = new QXDragAndDropImageView(pages_);
  status->setObjectName("statusView");
  auto* row = new QHBoxLayout(status);
  row->setContentsMargins(10, 6, 10, 6);
  back_ = new QToolButton(status);
  back_->setObjectName("goBackButton");
  back_->setAutoRaise(true);
  back_->setIconSize(QSize(24, 24));
  back_->setToolTip(tr("Back"));
  back_->setAccessibleName(tr("Back"));
  connect(back_, &QToolButton::clicked, this, [this] { bar_->goBack(); });
  row->addWidget(back_, 0, Qt::AlignVCenter);
  icon_ = new QLabel(status);
  icon_->setObjectName("archiveIcon");
  icon_->setFixedSize(56, 56);
  row->addWidget(icon_);
  auto* middle = new QVBoxLayout();
  middle->setSpacing(2);
  activeName_ = new QLabel(status);
  activeName_->setObjectName("activeEntryName");
  activeName_->setTextFormat(Qt::RichText);
  QFont nameFont = activeName_->font();
  nameFont.setPointSize(14);
  activeName_->setFont(nameFont);
  // With its width ignored the label does not claim room for its text. Otherwise a long name would
  // widen the bar instead of being shortened, and the shortened text would in turn affect the
  // width it was measured against.
  activeName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  activeName_->installEventFilter(this);
  whiteText(activeName_);
  middle->addWidget(activeName_);
  description_ = new QLabel(status);
  description_->setObjectName("descriptionView");
  description_->setTextFormat(Qt::RichText);
  // With this off, a click on a link arrives as linkActivated, where the handler below decides
  // what happens.
  description_->setOpenExternalLinks(false);
  description_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  description_->installEventFilter(this);
  revealArchive = [](const QString& archivePath) { Workspace::revealInFileManager({archivePath}); };
  connect(description_, &QLabel::linkActivated, this, [this](const QString& link) {
    // only the place's link, the archive's own path: the origin line's link is a recorded address
    if (!shownDescription_ || shownDescription_->place.linkLength <= 0 || link != shownDescription_->place.link) return;
    const QUrl url(link);
    if (url.isLocalFile() && revealArchive) revealArchive(url.toLocalFile());
  });
  whiteText(description_);
  {
    QPalette pal = description_->palette();
    pal.setColor(QPalette::Link, QColor(214, 228, 255));
    description_->setPalette(pal);
  }
  middle->addWidget(description_);
  pathBar_ = new QWidget(status);
  pathBar_->setObjectName("pathBar");
  pathLayout_ = new QHBoxLayout(pathBar_);
  pathLayout_->setContentsMargins(0, 0, 0, 0);
  pathLayout_->setSpacing(0);
  pathLayout_->addStretch();
  middle->addWidget(pathBar_);
  row->addLayout(middle, 1);
  stats_ = new QWidget(status);
  stats_->setObjectName("statsView");
  auto* statsRow = new QVBoxLayout(stats_);
  statsRow->setContentsMargins(0, 0, 0, 0);
  graph_ = new QXBarGraphView(stats_);
  // The heights follow the graph's height when the uncompressed size is set: it has it from the start.
  graph_->setFixedSize(136, 50);
  graph_->setUnzippedSize(bar_->unzippedSize());
  graph_->setZippedSize(bar_->zippedSize());
  statsRow->addWidget(graph_);
  sizesText_ = new QLabel(stats_);
  sizesText_->setTextFormat(Qt::PlainText);
  sizesText_->setObjectName("sizesText");
  whiteText(sizesText_);
  statsRow->addWidget(sizesText_);
  row->addWidget(stats_);
  burnView_ = new QWidget(status);
  burnView_->setObjectName("burnView");
  auto* burnRow = new QHBoxLayout(burnView_);
  disc_ = new QXDiscView(burnView_);
  burnRow->addWidget(disc_);
  discSize_ = new QXTexturedPopupButton(burnView_);
  discSize_->setObjectName("discSizeSelector");
  auto* discs = new QMenu(discSize_);
  // A size of 700 reads "700 MB" and 4700 reads "4.7 GB"; the plain number stays with the action
  // as its data.
  for (int mb : QXZipBarController::discSizesMegaBytes())
    discs->addAction(mb >= 1000 ? QString("%1 GB").arg(mb / 1000.0) : QString("%1 MB").arg(mb))->setData(mb);
  discSize_->setButtonMenu(discs);
  // Every change of the selection reaches the bar; the user's pick marks it as chosen by hand.
  connect(discSize_, &QXTexturedPopupButton::menuItemChanged, this, [this, discs](QAction* item) {
    // The menu is filled in the order of discSizesMegaBytes(), so the action's position is the
    // disc's index.
    bar_->selectDisc(int(discs->actions().indexOf(item)), discSize_->manuallySelected());
  });
  burnRow->addWidget(discSize_);
  burn_ = new QXBurnButton(tr("Burn"), burnView_);
  burn_->setCheckable(true);
  // burns however the button changes (a click, a key, an assistive tool's toggle); refresh shows it quietly
  connect(burn_, &QPushButton::toggled, this, [this](bool on) {
    // refresh sets the button from burnChecked, which also emits toggled; the two are equal then,
    // and no burn starts. For the same reason the flag is stored before burnToDisc(), so a refresh
    // during that call finds nothing to change.
    if (bar_->burnChecked == on) return;
    bar_->burnChecked = on;
    bar_->burnToDisc();
  });
  burnRow->addWidget(burn_);
  row->addWidget(burnView_);
  pages_->addWidget(status);

  // Progress view.
  auto* progressPage = progressBackground_ = new QXDragAndDropImageView(pages_);
  progressPage->setObjectName("progressView");
  auto* prow = new QHBoxLayout(progressPage);
  prow->setContentsMargins(16, 8, 16, 8);
  auto* pcol = new QVBoxLayout();
  operation_ = new QLabel(progressPage);
  operation_->setTextFormat(Qt::PlainText);
  operation_->setObjectName("operationText");
  whiteText(operation_);
  pcol->addWidget(operation_);
  progress_ = new SlicedProgressBar(progressPage);
  pcol->addWidget(progress_);
  progressText_ = new QLabel(progressPage);
  progressText_->setTextFormat(Qt::PlainText);
  progressText_->setObjectName("progressText");
  whiteText(progressText_);
  pcol->addWidget(progressText_);
  prow->addLayout(pcol, 1);
  cancel_ = new QXCancelButton(progressPage);
  cancel_->setObjectName("cancelButton");
  connect(cancel_, &QPushButton::clicked, this, [this] { bar_->cancelOperation(); });
  prow->addWidget(cancel_);
  pages_->addWidget(progressPage);

  connect(bar_, &QXZipBarController::changed, this, &ZipBarView::refresh);
  refresh();
}

QList<QToolButton*> ZipBarView::pathCells() const { return cells_; }

void ZipBarView::refresh() {
  const bool progress = bar_->mode() == QXZipBarController::Progress;
  pages_->setCurrentIndex(progress ? 1 : 0);
  // The status page is hidden while an operation runs, and its icon, name and description take a file
  // lookup and text layouts: each progress step shows only the progress page, the status page is
  // made again when it comes back.
  if (!progress) refreshStatusPage();
  operation_->setText(bar_->operationDescription);
  // The controller counts in percent and the progress bar from 0 to 1, so 45 becomes 0.45.
  progress_->setValue(double(bar_->progressPercentage) / 100.0);
  progressText_->setText(bar_->displayCompletedAndSum
                             ? tr("%1 of %2").arg(bar_->completedItems).arg(bar_->sumOfOperateItems)
                             : tr("%1 items remaining").arg(bar_->remainingItemCount));
  cancel_->setEnabled(bar_->cancelEnabled());
  // The background picture is chosen by the controller too, but paintEvent draws it, so no child
  // widget's update would bring in a new one.
  update();
}

void ZipBarView::refreshStatusPage() {
  back_->setEnabled(bar_->goBackEnabled());
  back_->setIcon(quova::windowIcon(bar_->goBackImage()));
  back_->setAccessibleDescription(bar_->goBackEnabled() ? tr("button") : QString());
  // The archive's name chooses the icon, and the file path does so only while the name is empty.
  icon_->setPixmap(archiveIconForPath(archive_->archiveName().isEmpty() ? archive_->filePath() : archive_->archiveName(), 56));
  const QString name = bar_->path().activeEntryName;
  // When no name comes back, the label keeps the last one shown.
  if (auto f = attributedFilename(name)) {
    shownName_ = *f;
    showName();
  }
  if (auto d = archiveDescription(archive_)) {
    // Links keep a light colour on the bar's blue in either look (a label's own link colour is lost
    // when the window's palette changes).
    const QColor link(214, 228, 255);
    // A link that already has a colour keeps it.
    if (!d->place.color.isValid()) d->place.color = link;
    if (d->origin && !d->origin->color.isValid()) d->origin->color = link;
    // The full description is stored, not the shortened one, so that a wider bar can show more of
    // it again.
    shownDescription_ = *d;
    showDescription();
  }
  // Each size goes on when it changes, the uncompressed one first (it sets the heights).
  if (graph_->unzippedSize() != bar_->unzippedSize()) graph_->setUnzippedSize(bar_->unzippedSize());
  if (graph_->zippedSize() != bar_->zippedSize()) graph_->setZippedSize(bar_->zippedSize());
  sizesText_->setText(tr("%1 of %2").arg(readableByteCount(int64_t(bar_->zippedSize()), ByteCountStyle::Plain),
                                         readableByteCount(int64_t(bar_->unzippedSize()), ByteCountStyle::Plain)));
  stats_->setVisible(bar_->statsVisible());
  burnView_->setVisible(bar_->mode() == QXZipBarController::Burn);
  // value() gives null for an index outside the menu, which leaves the selection alone. The
  // comparison matters because a new selection is reported back to selectDisc, so it is set only
  // when it differs.
  if (QAction* disc = discSize_->buttonMenu()->actions().value(bar_->selectedDiscIndex());
      disc && disc != discSize_->selectedMenuItem())
    discSize_->setSelectedMenuItem(disc);
  disc_->setDiscSize(bar_->discCapacity());
  disc_->setUsedDiscSize(qint64(bar_->zippedSize()));
  disc_->setToolTip(bar_->discPercentageText());
  burn_->setChecked(bar_->burnChecked);

  // The path cells: rebuilt when the titles change.
  const QStringList titles = bar_->path().titles;
  QStringList current;
  // The cells' own texts serve as the record of what is shown, so no separate copy of the titles
  // has to be kept in step.
  for (QToolButton* b : cells_) current << b->text();
  if (current != titles) {
    qDeleteAll(cells_);
    cells_.clear();
    for (int i = 0; i < titles.size(); ++i) {
      auto* cell = new QToolButton(pathBar_);
      cell->setObjectName(QString("pathCell%1").arg(i));
      cell->setAutoRaise(true);
      cell->setText(titles[i]);
      cell->setAccessibleName(titles[i]);
      cell->setToolButtonStyle(Qt::ToolButtonTextOnly);
      QPalette pal = cell->palette();
      pal.setColor(QPalette::ButtonText, Qt::white);
      cell->setPalette(pal);
      // The index is captured by value, so each cell reports its own position in the path.
      connect(cell, &QToolButton::clicked, this, [this, i] { vc_->pathControlSingleClick(i); });
      // Inserting at i keeps the cells in front of the stretch added by the constructor, which
      // stays last and holds them to the leading side.
      pathLayout_->insertWidget(i, cell);
      cells_ << cell;
    }
  }
  pathBar_->setVisible(!bar_->path().hidden());
}

void ZipBarView::showName() {
  if (!shownName_) return;
  const QString whole = shownName_->name + shownName_->extension;
  // Shortening in the middle keeps both ends, so the extension usually survives.
  const QString shown = QFontMetrics(activeName_->font())
                            .elidedText(whole, Qt::ElideMiddle, std::max(0, activeName_->contentsRect().width()));
  // The extension keeps its grey while the ellipsis leaves it whole.
  const QString& extension = shownName_->extension;
  // For "holidays" with ".zip", the text "holi….zip" still ends in the extension and its last 4
  // characters turn grey; "h…ip" does not, so all of it stays white.
  const qsizetype grey = shown.size() > extension.size() && shown.endsWith(extension) ? extension.size() : 0;
  // The label reads rich text, so a "<" in a file name must be escaped. Both parts go into a
  // single arg() call, so a "%2" within the name is not taken for the second place.
  activeName_->setText(QString("<span style='color:white'>%1</span><span style='color:rgb(203,203,203)'>%2</span>")
                           .arg(shown.left(shown.size() - grey).toHtmlEscaped(), shown.right(grey).toHtmlEscaped()));
  // The tool tip gives the whole name only when the label had to cut it.
  activeName_->setToolTip(shown == whole ? QString() : TextUtilities::plainToolTip(whole));
}

void ZipBarView::showDescription() {
  if (!shownDescription_) return;
  const QFontMetrics metrics(description_->font());
  description_->setText(shownDescription_->elided(metrics, description_->contentsRect().width()).toHtml(0));
  const AttributedText& place = shownDescription_->place;
  // Without a place link the URL is empty and so not a local file, and the tip text is then empty;
  // otherwise it is the folder that holds the archive.
  const QUrl archive(place.linkLength > 0 ? place.link : QString());
  description_->setToolTip(TextUtilities::plainToolTip(archive.isLocalFile() ? QFileInfo(archive.toLocalFile()).absolutePath() : QString()));
}

bool ZipBarView::eventFilter(QObject* watched, QEvent* event) {
  // The labels get their widths from the layout after the texts are set, and a new font changes
  // what fits, so both events shorten the text again.
  if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange) {
    if (watched == description_) showDescription();
    if (watched == activeName_) showName();
  }
  // The event is passed on, so the label still handles its own resize or font change.
  return QWidget::eventFilter(watched, event);
}

void ZipBarView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The picture is asked for at the bar's present size, so a new width is rendered once and then
  // comes from the cache. An unknown name gives a null pixmap, and nothing is drawn for it.
  p.drawPixmap(rect(), windowImage(bar_->backgroundImage(), size()));
  p.setPen(paneBorderColor(palette()));
  p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

void ZipBarView::changeEvent(QEvent* event) {
  // The bottom line takes its colour from the palette, so a switch between light and dark needs a
  // repaint.
  if (event->type() == QEvent::PaletteChange) update();
  QWidget::changeEvent(event);
}

}  // namespace quova

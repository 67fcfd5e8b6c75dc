// The controls sit at fixed places computed from the layout's constants, top to bottom in the scroll
// content: the one-click control, the options with their detail controls, apply to all, the line, the
// filter, the install block and the save and share buttons. A check box click grows the content by a
// step; the option's own layout rule runs whether the click or the view controller changed it. Menu
// items are handled in the next turn of the loop, since choosing one may rebuild the menu.
#include "ui/window/QXActionPaneViewController.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <chrono>

#include "base/shell/TextUtilities.h"
#include "core/cloud/QXPickerItem.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/FilterPopup.h"
#include "core/window/OneClickCloudWalk.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/Clock.h"
#include "platform/FolderPanel.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/ThemeIcons.h"
#include "stratoline/CloudServiceFactory.h"
#include "ui/window/OcuSegmentedControl.h"
#include "ui/window/WindowImages.h"

namespace quova {

namespace {
// Shows one archive's option state as controls and writes the controls' changes back into it. The
// state lives with the view controller's collaborators; shown_ is the copy last displayed, and
// sync() compares the two, so a click and a change from elsewhere take the same path. sync() runs
// the layout rules, then updates the controls and styles, and ends in relayout(). Beside this, the
// destination object decides where a one-click unzip goes, and the pane asks for a folder, walks
// the cloud's folders or hands the target to the view controller.
constexpr int kMargin = 14;
// Step from a check box to its detail control, and the least step to the next check box.
constexpr int kRow = 26;
constexpr int kCheckHeight = 22;
constexpr int kTitleHeight = 28;

// Picture sizes by index; the operations take index + 1.
const char* const kPhotoSizes[] = {QT_TRANSLATE_NOOP("ActionPane", "2880 x 2304"), QT_TRANSLATE_NOOP("ActionPane", "1920 x 1536"),
                                   QT_TRANSLATE_NOOP("ActionPane", "1280 x 1024"), QT_TRANSLATE_NOOP("ActionPane", "1024 x 768"),
                                   QT_TRANSLATE_NOOP("ActionPane", "800 x 600"),   QT_TRANSLATE_NOOP("ActionPane", "640 x 480")};
// Target types by index: bmp, gif, jpg, png, tif, pdf.
const char* const kImageTypes[] = {"BMP", "GIF", "JPEG", "PNG", "TIFF", "PDF"};
}  // namespace

// build() comes before the rest because everything after it touches the controls, and the closing
// sync() needs both the layout and the filter index to be settled.
QXActionPaneViewController::QXActionPaneViewController(QXZipArchiveViewController* vc, QWidget* parent)
    : QXActionPaneView(parent), vc_(vc), destination_(vc->zipArchive()->filePath()) {
  setObjectName("actionPaneViewController");
  build();
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // The last argument registers the pane as the owner, which the destructor uses to remove the
  // observer; otherwise the lambda could run on a deleted pane.
  center.addObserver("OcuSettingsNeedsUpdateNotification", [this](const Notification&) { updateOcuSetting(); }, this);
  // The filter list: the pop-up rebuilds itself on "FilterNeedsUpdateNotification" and chooses again.
  filter_->initFilterMenu();
  filter_->setCurrentIndex(int(state().selectFilterIndex));
  filter_->setToolTip(TextUtilities::plainToolTip(filter_->currentText()));
  // The layout is laid out for the whole state at once, so the same state counts as shown; sync()
  // would otherwise run single option rules on top of it.
  shown_ = state();
  layout_.layOut(options(), state().needInstallFromZip);
  destination_.initOcuSetting();
  updateOcuSetting();
  filter_->initFilterList();
  // Building the list may settle on another index than the one set above, so the result is read
  // back.
  state().selectFilterIndex = filter_->selectFilterIndex();
  shown_.selectFilterIndex = state().selectFilterIndex;
  showOcuMenu();
  connect(vc, &QXZipArchiveViewController::ocuMenuRequested, this, &QXActionPaneViewController::showOcuMenu);
  sync();
}

QXActionPaneViewController::~QXActionPaneViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

// A reference to the shared state, not a copy: what the pane writes here is what the view
// controller's side reads. vc_ must not be null.
ActionPaneState& QXActionPaneViewController::state() const { return vc_->collaborators()->actionPane; }

ActionPaneOptions QXActionPaneViewController::options() const {
  const ActionPaneState& s = state();
  return {s.needEncrypt, s.needResizePhotos, s.needConvertImage, s.needAddWatermark};
}

void QXActionPaneViewController::build() {
  titleBackground_ = new QWidget(this);
  titleBackground_->setObjectName("actionTitleBackgroundView");
  title_ = new QLabel(tr("Actions"), titleBackground_);
  title_->setObjectName("actionTitleLabel");
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("actionScrollView");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  content_->setObjectName("actionScrollContent");
  // The scroll area takes ownership of the content, which was made without a parent. It doesn't
  // resize the content by itself, so relayout() has to.
  scroll_->setWidget(content_);
  // The selectors carry object names so that only these two widgets turn transparent; a bare rule
  // would also reach the buttons and combo boxes inside.
  scroll_->setStyleSheet("QScrollArea#actionScrollView, QWidget#actionScrollContent { background: transparent; }");
  scroll_->viewport()->setAutoFillBackground(false);
  content_->setAutoFillBackground(false);

  ocuLabel_ = new QLabel(tr("One-Click Unzip"), content_);
  ocuLabel_->setObjectName("ocuLabel");
  ocu_ = new OcuSegmentedControl(content_);
  ocuMenu_ = new QMenu(this);
  ocuMenu_->setObjectName("ocuMenu");
  // aboutToShow is emitted before the menu appears, which gives menuWillOpen() time to replace the
  // entries.
  connect(ocuMenu_, &QMenu::aboutToShow, this, &QXActionPaneViewController::menuWillOpen);
  connect(ocu_, &OcuSegmentedControl::segmentClicked, this, [this](int segment) {
    if (segment == 0) return oneClickUnzip();
    ocuMenu_->popup(ocu_->mapToGlobal(QPoint(0, ocu_->height())));
  });

  convertLabel_ = new QLabel(tr("Options for added files:"), content_);
  convertLabel_->setObjectName("convertLabel");
  // The option is given as a pointer to member, so one helper serves all four check boxes. A box
  // starts unchecked and gets its real value from the first sync().
  const auto check = [this](const QString& title, const char* name, bool ActionPaneState::*flag) {
    auto* box = new QCheckBox(title, content_);
    box->setObjectName(name);
    // the option follows the box however it changes: a click, a key or an assistive tool's toggle
    connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { optionClicked(flag, on); });
    return box;
  };
  encrypt_ = check(tr("Encrypt"), "encryptCheckBox", &ActionPaneState::needEncrypt);
  encryptDetail_ = new QToolButton(content_);
  encryptDetail_->setText(tr("Encryption Preferences..."));
  encryptDetail_->setAutoRaise(true);
  encryptDetail_->setObjectName("encryptionPreferencesButton");
  // It has no command of its own: shown, never enabled.
  encryptDetail_->setEnabled(false);
  resize_ = check(tr("Reduce photo size"), "resizePhotosCheckBox", &ActionPaneState::needResizePhotos);
  resizeSizes_ = new QComboBox(content_);
  resizeSizes_->setObjectName("resizePhotosPopup");
  for (const char* s : kPhotoSizes) resizeSizes_->addItem(QCoreApplication::translate("ActionPane", s));
  resizeSizes_->setCurrentIndex(int(state().resizePhotosSelected));
  // activated comes from the user's choice only, so setting the stored index above doesn't write
  // back to the state.
  connect(resizeSizes_, &QComboBox::activated, this, [this](int i) { state().resizePhotosSelected = i; });
  convert_ = check(tr("Convert images"), "convertImageCheckBox", &ActionPaneState::needConvertImage);
  convertTypes_ = new QComboBox(content_);
  convertTypes_->setObjectName("convertImagePopup");
  for (const char* s : kImageTypes) convertTypes_->addItem(tr("To %1").arg(s));
  convertTypes_->setCurrentIndex(int(state().convertImageTypeSelected));
  connect(convertTypes_, &QComboBox::activated, this, [this](int i) { state().convertImageTypeSelected = i; });
  watermark_ = check(tr("Add watermark"), "addWatermarkCheckBox", &ActionPaneState::needAddWatermark);
  watermarkDetail_ = new QLabel(tr("Text from Preferences"), content_);
  watermarkDetail_->setObjectName("watermarkDetail");
  applyAll_ = new QPushButton(tr("Apply to All"), content_);
  applyAll_->setObjectName("applyAllButton");
  applyAll_->setToolTip(tr("Apply the options to every file in the archive"));
  connect(applyAll_, &QPushButton::clicked, this, [this] {
    if (vc_) vc_->applyAll();
  });
  line_ = new QFrame(content_);
  line_->setObjectName("actionPaneLine");
  line_->setFrameShape(QFrame::HLine);
  line_->setFrameShadow(QFrame::Sunken);

  filterLabel_ = new QLabel(tr("Filter for added files:"), content_);
  filterLabel_->setObjectName("filterLabel");
  filter_ = new FilterPopup(content_);
  // Both copies are written together, so the next sync() sees no difference and leaves the pop-up
  // alone.
  connect(filter_, &FilterPopup::filterSelected, this, [this](int i) { shown_.selectFilterIndex = state().selectFilterIndex = i; });
  connect(filter_, &FilterPopup::filterListUpdated, this, [this](int i) { shown_.selectFilterIndex = state().selectFilterIndex = i; });
  filterPreference_ = new QToolButton(content_);
  filterPreference_->setObjectName("filterPreferenceButton");
  filterPreference_->setText("...");
  filterPreference_->setToolTip(tr("Edit Filters"));
  filterPreference_->setAccessibleName(tr("Edit Filters"));
  connect(filterPreference_, &QToolButton::clicked, this, [this] {
    if (vc_) vc_->collaborators()->toolbarMenuCommand("showFilterPreferences:", tr("Filter Preferences"));
  });

  installText_ = new QLabel(tr("This archive holds installers."), content_);
  installText_->setObjectName("installLabel");
  installText_->setWordWrap(true);
  install_ = new QPushButton(quova::windowIcon("action-install", QSize(20, 20)), tr("Install"), content_);
  install_->setObjectName("installButton");
  connect(install_, &QPushButton::clicked, this, [this] {
    if (vc_) vc_->installFromZipAction();
  });

  // Tries three routes in order: the attachment mail goes straight to the view controller, other
  // actions are offered to performCloudCommand(), and what that declines goes to the toolbar
  // command handler. The action name is also stored on the menu item, where sync() reads it to
  // validate the command.
  const auto command = [this](QMenu* menu, const QString& title, const QString& action, const char* name) {
    QAction* a = menu->addAction(title);
    a->setObjectName(name);
    a->setProperty("qvCommand", action);
    connect(a, &QAction::triggered, this, [this, action, title, menu] {
      if (!vc_) return;
      if (action == "composeMailAndOrderFront:") vc_->composeMailAndOrderFront(QXZipArchiveViewController::ShareSender::MenuItem);
      else if (vc_->performCloudCommand(action, QString(), true, menu->title(), {})) {}
      else vc_->collaborators()->toolbarMenuCommand(action, title);
    });
    return a;
  };
  saveMenu_ = new QMenu(this);
  saveMenu_->setObjectName("saveMenu");
  connect(saveMenu_->addAction(tr("Save a Copy...")), &QAction::triggered, this, [this] {
    if (vc_) vc_->presentPanelToSaveFiles(false);
  });
  connect(saveMenu_->addAction(tr("Save to iCloud Drive...")), &QAction::triggered, this, [this] {
    if (vc_) vc_->presentPanelToSaveFiles(true);
  });
  // The cloud saves are validated as the window's menu items are (their account submenus among it).
  command(saveMenu_, tr("Save to Linkora..."), "saveFilesToLinkora:", "saveToLinkora")->setProperty("qvAction", "saveFilesToLinkora:");
  command(saveMenu_, tr("Save to Dropbox..."), "saveFilesToDropbox:", "saveToDropbox")->setProperty("qvAction", "saveFilesToDropbox:");
  command(saveMenu_, tr("Save to Google Drive..."), "saveFilesToGoogleDrive:", "saveToGoogleDrive")
      ->setProperty("qvAction", "saveFilesToGoogleDrive:");
  command(saveMenu_, tr("Save to OneDrive..."), "saveFilesToOneDrive:", "saveToOneDrive")->setProperty("qvAction", "saveFilesToOneDrive:");
  shareMenu_ = new QMenu(this);
  shareMenu_->setObjectName("shareMenu");
  command(shareMenu_, tr("Email as Attachment..."), "composeMailAndOrderFront:", "shareEmail");
  command(shareMenu_, tr("Email a Link..."), "composeMailAndInsertTheLink:", "shareEmailLink");
  command(shareMenu_, tr("Copy Link"), "copyLinkToPasteboard:", "shareCopyLink");
  save_ = new QPushButton(ThemeIcons::icon("document-save"), tr("Save"), content_);
  save_->setObjectName("saveButton");
  connect(save_, &QPushButton::clicked, this, [this] { popUp(saveMenu_, save_); });
  share_ = new QPushButton(ThemeIcons::icon("mail-send"), tr("Share"), content_);
  share_->setObjectName("shareButton");
  connect(share_, &QPushButton::clicked, this, [this] { popUp(shareMenu_, share_); });
  shareElse_ = new QPushButton(ThemeIcons::icon("emblem-shared"), tr("Share elsewhere"), content_);
  shareElse_->setObjectName("shareElseButton");
  connect(shareElse_, &QPushButton::clicked, this, [this] {
    if (vc_) vc_->collaborators()->toolbarMenuCommand("chooseFromSharingServicePicker:", shareElse_->text());
  });
  updateLook();
}

// Beside a button 100 wide and 28 high, the menu opens at 106, 28 in the button's coordinates:
// just right of it, level with its lower edge. Without a sender it opens at the pane's top left.
void QXActionPaneViewController::popUp(QMenu* menu, QWidget* sender) {
  const QPoint at = sender ? sender->mapTo(this, QPoint(sender->width() + 6, sender->height())) : QPoint(6, 0);
  menu->popup(mapToGlobal(at));
}

// Only the shared state is changed here, not shown_: the difference between them is what makes
// sync() run the option's layout rule.
void QXActionPaneViewController::optionClicked(bool ActionPaneState::*flag, bool on) {
  // sync() shows the state it has: no change
  if (state().*flag == on) return;
  state().*flag = on;
  layout_.increaseScrollContentHeight(on);
  sync();
}

// Called after the state has changed, so the options passed on already hold the new value. The
// rule for the apply-all button comes last and runs for every flag, as it takes the whole set of
// options.
void QXActionPaneViewController::applyOptionLayout(bool ActionPaneState::*flag) {
  const ActionPaneOptions o = options();
  const bool on = state().*flag;
  if (flag == &ActionPaneState::needEncrypt) layout_.toggleEncrypt(on, o);
  else if (flag == &ActionPaneState::needResizePhotos) layout_.toggleResizePhotos(on, o);
  else if (flag == &ActionPaneState::needConvertImage) layout_.toggleConvertImage(on, o);
  else if (flag == &ActionPaneState::needAddWatermark) layout_.toggleAddWatermark(on);
  else if (flag == &ActionPaneState::needInstallFromZip) layout_.toggleNeedInstallFromZip(on);
  layout_.toggleApplyAllButton(o);
}

void QXActionPaneViewController::sync() {
  if (!vc_) return;
  const ActionPaneState& s = state();
  // Flags are compared one by one, and each one that changed runs its rule once. When two change
  // together, the first rule already sees both: with encryption and conversion switched on at
  // once, toggleEncrypt() gets options in which conversion is on.
  for (bool ActionPaneState::*flag : {&ActionPaneState::needEncrypt, &ActionPaneState::needResizePhotos,
                                      &ActionPaneState::needAddWatermark, &ActionPaneState::needConvertImage,
                                      &ActionPaneState::needInstallFromZip}) {
    if (shown_.*flag == s.*flag) continue;
    shown_.*flag = s.*flag;
    applyOptionLayout(flag);
  }
  // setChecked() emits toggled when the value changes, but optionClicked() then finds the state
  // equal to the box and returns, so sync() isn't entered again.
  encrypt_->setChecked(s.needEncrypt);
  resize_->setChecked(s.needResizePhotos);
  convert_->setChecked(s.needConvertImage);
  watermark_->setChecked(s.needAddWatermark);
  encrypt_->setEnabled(s.supportEncrypt);
  resize_->setEnabled(s.supportResizePhotos);
  convert_->setEnabled(s.supportResizePhotos);
  watermark_->setEnabled(s.supportAddWatermark);
  applyAll_->setEnabled(s.supportApplyAll);
  for (QWidget* w : {static_cast<QWidget*>(save_), static_cast<QWidget*>(share_), static_cast<QWidget*>(shareElse_)})
    w->setEnabled(s.needShareOrSave);
  // The one-click unzip and the share menu's items follow their menu items' rules too.
  ocu_->setEnabled(vc_->validateCommand(QStringLiteral("presentPanelToExtractFiles:"), false));
  // Copying a link depends on the clipboard flag and the other entries on the mail flag; each must
  // pass its command's own validation as well.
  for (QAction* a : shareMenu_->actions())
    a->setEnabled((a->objectName() == "shareCopyLink" ? s.supportShareViaClipboard : s.supportEmail) &&
                  vc_->validateCommand(a->property("qvCommand").toString(), true));
  if (s.selectFilterIndex != shown_.selectFilterIndex) {
    shown_.selectFilterIndex = s.selectFilterIndex;
    // An index outside the list is not handed to the pop-up: with four filters only 0 to 3 are.
    // shown_ takes the value either way, so it isn't tried again at the next sync().
    if (s.selectFilterIndex >= 0 && s.selectFilterIndex < filter_->count()) filter_->setCurrentIndex(int(s.selectFilterIndex));
  }
  // Covers the fields not compared above, such as the support flags.
  shown_ = s;
  updateLook();
  relayout();
}

// Each place is computed from the one above it, so a changed offset moves everything below. The
// layout is read and not changed, so repeating the call gives the same places. Widths are held at
// zero or more where a narrow pane would make them negative.
void QXActionPaneViewController::relayout() {
  const int w = width();
  titleBackground_->setGeometry(0, 0, w, kTitleHeight);
  title_->setGeometry(kMargin, 0, std::max(0, w - 2 * kMargin), kTitleHeight);
  // Starts one pixel in, beside the edge line that the base class paints at the left.
  scroll_->setGeometry(1, kTitleHeight, std::max(0, w - 1), std::max(0, height() - kTitleHeight));
  // The viewport's width rather than the pane's, because a vertical scroll bar takes its share. A
  // viewport 240 wide leaves 212 between the margins.
  const int cw = std::max(0, scroll_->viewport()->width());
  const int inner = std::max(0, cw - 2 * kMargin);
  const ActionPaneLayout& L = layout_;
  const ActionPaneState& s = state();
  ocuLabel_->setGeometry(kMargin, 6, inner, 16);
  ocu_->setGeometry(kMargin, 24, inner, 30);
  convertLabel_->setGeometry(kMargin, int(L.convertLabelTop), inner, 18);
  // With convertLabelTop at 60, the encrypt box is at 84 and its detail control at 110.
  const int encryptY = int(L.convertLabelTop) + 24;
  encrypt_->setGeometry(kMargin, encryptY, inner, kCheckHeight);
  encryptDetail_->setGeometry(kMargin + 20, encryptY + kRow, inner - 20, kCheckHeight);
  encryptDetail_->setVisible(s.needEncrypt);
  // The layout's value is the extra gap beyond a plain row. With encrypt at 84, a gap of 0 puts
  // this box at 110, where the encrypt detail would start, so the gap has to grow while that
  // detail is shown. The two options below follow the same pattern.
  const int resizeY = encryptY + kRow + int(L.resizePhotosTop);
  resize_->setGeometry(kMargin, resizeY, inner, kCheckHeight);
  resizeSizes_->setGeometry(kMargin + 20, resizeY + kRow, inner - 20, kCheckHeight + 2);
  resizeSizes_->setVisible(s.needResizePhotos);
  const int convertY = resizeY + kRow + int(L.convertImageTop);
  convert_->setGeometry(kMargin, convertY, inner, kCheckHeight);
  convertTypes_->setGeometry(kMargin + 20, convertY + kRow, inner - 20, kCheckHeight + 2);
  convertTypes_->setVisible(s.needConvertImage);
  const int watermarkY = convertY + kRow + int(L.addWatermarkTop);
  watermark_->setGeometry(kMargin, watermarkY, inner, kCheckHeight);
  watermarkDetail_->setGeometry(kMargin + 20, watermarkY + kRow, inner - 20, kCheckHeight);
  watermarkDetail_->setVisible(s.needAddWatermark);
  // Measured from the check box and not from its detail control, so applyButtonTop and lineTop
  // have to include the detail's height while it is visible. With all gaps at 0 and encrypt at 84,
  // the watermark box is at 162 and this is 184.
  const int watermarkBottom = watermarkY + kCheckHeight;
  applyAll_->setGeometry(kMargin, watermarkBottom + int(L.applyButtonTop), inner, 28);
  applyAll_->setVisible(!L.applyAllHidden);
  const int lineY = watermarkBottom + int(L.lineTop);
  line_->setGeometry(kMargin, lineY, inner, 2);
  filterLabel_->setGeometry(kMargin, lineY + 10, inner, 18);
  filter_->setGeometry(kMargin, lineY + 30, std::max(0, inner - 30), 26);
  filterPreference_->setGeometry(kMargin + inner - 26, lineY + 30, 26, 26);
  // The filter row ends at lineY + 56, which leaves ten pixels before the install block.
  const int installTop = lineY + 66;
  installText_->setGeometry(kMargin, installTop + 4, inner, 34);
  install_->setGeometry(kMargin, installTop + 42, inner, 30);
  installText_->setVisible(L.expandForInstall);
  install_->setVisible(L.expandForInstall);
  // The install button ends at installTop + 72, so shareOrSaveTop has to be at least 2 to clear it
  // while the install block is shown.
  const int shareTop = installTop + 70 + int(L.shareOrSaveTop);
  save_->setGeometry(kMargin, shareTop, inner, 28);
  share_->setGeometry(kMargin, shareTop + 32, inner, 28);
  shareElse_->setGeometry(kMargin, shareTop + 64, inner, 28);
  // The content is as tall as the layout says, never cutting off the last control.
  content_->resize(cw, std::max(int(L.scrollViewContentHeight), shareTop + 92 + kMargin));
}

void QXActionPaneViewController::updateLook() {
  // The scroll content is see-through: the pane's own background ("ActionBarColor") shows under it.
  const QPalette pal = palette();
  // The const reference keeps the temporary made here alive until the end of the method. Without a
  // view controller, a default state supplies the support flags.
  const ActionPaneState& s = vc_ ? state() : ActionPaneState();
  // A sheet is set only when it changes: each one set is parsed and the widget polished again, and the
  // pane is brought up to date at every change of the archive's or the selection's state.
  const auto sheet = [](QWidget* w, const QString& text) {
    if (w->styleSheet() != text) w->setStyleSheet(text);
  };
  const auto colour = [&](QCheckBox* box, bool supported) {
    // A colour from a style sheet also applies to a disabled box, so the disabled look has to be
    // chosen here.
    const QColor c = supported ? actionBarTextColor(pal) : pal.color(QPalette::Disabled, QPalette::WindowText);
    sheet(box, QString("QCheckBox { color: %1; }").arg(c.name()));
  };
  colour(encrypt_, s.supportEncrypt);
  colour(resize_, s.supportResizePhotos);
  colour(convert_, s.supportResizePhotos);
  colour(watermark_, s.supportAddWatermark);
  const QString text = QString("color: %1;").arg(actionBarTextColor(pal).name());
  for (QLabel* l : {title_, ocuLabel_, convertLabel_, watermarkDetail_, filterLabel_, installText_}) sheet(l, text);
}

void QXActionPaneViewController::showEvent(QShowEvent* event) {
  QXActionPaneView::showEvent(event);
  const bool untitled = isNewUntitledArchive();
  // With the one-click control hidden, the options move up into its place: the encrypt box goes
  // from 84 to 38.
  if (untitled) layout_.convertLabelTop = 14;
  ocu_->setVisible(!untitled);
  ocuLabel_->setVisible(!untitled);
  updateLook();
  relayout();
}

void QXActionPaneViewController::changeEvent(QEvent* event) {
  QXActionPaneView::changeEvent(event);
  // The style sheets hold colours as fixed text and don't follow the palette by themselves, so
  // they are made again. Testing content_ keeps an early event away from controls not built yet.
  if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) && content_)
    updateLook();
}

void QXActionPaneViewController::resizeEvent(QResizeEvent* event) {
  QXActionPaneView::resizeEvent(event);
  relayout();
}

// Both tests must hold: a file called "Untitled.zip" in another folder fails the first, and a
// renamed archive in the temporary folder fails the second. Only the last suffix is cut off, so
// "Untitled.tar.gz" gives "Untitled.tar" and doesn't match.
bool QXActionPaneViewController::isNewUntitledArchive() const {
  const QString path = vc_->zipArchive()->filePath();
  return path.contains("QuovaNewZipTempSubFolder") && QFileInfo(path).completeBaseName() == "Untitled";
}

// ---- one-click unzip ----

void QXActionPaneViewController::showOcuMenu() {
  // Wider than isNewUntitledArchive(): an archive in the temporary folder gets no one-click
  // control here, whatever its name.
  if (!vc_ || vc_->zipArchive()->filePath().contains("QuovaNewZipTempSubFolder")) return;
  layout_.convertLabelTop = 60;
  ocu_->show();
  ocuLabel_->show();
  relayout();
  // The pane may be deleted before the delayed call runs; the guarded pointer is null then and the
  // call does nothing.
  QPointer<QXActionPaneViewController> self(this);
  Clock::shared().performAfter(std::chrono::milliseconds(0), [self] {
    if (!self) return;
    self->destination_.initOcuSetting();
    self->updateOcuSetting();
  });
}

// The path is set anew before the destination is updated, so that label, image, tooltip and menu
// all belong to the archive's present file.
void QXActionPaneViewController::updateOcuSetting() {
  destination_.setArchivePath(vc_ ? vc_->zipArchive()->filePath() : QString());
  destination_.updateOcuSetting();
  ocu_->setDestination(destination_.label(), quova::windowIcon(destination_.image(), QSize(18, 18)), destination_.toolTip());
  rebuildOcuMenu();
}

void QXActionPaneViewController::rebuildOcuMenu() {
  // Deletes the old actions, which the menu owns, so a pointer to one must not be kept across a
  // rebuild.
  ocuMenu_->clear();
  for (const OneClickDestination::MenuItem& m : destination_.menu()) {
    if (m.separator) {
      ocuMenu_->addSeparator()->setData(m.tag);
      continue;
    }
    QAction* a = ocuMenu_->addAction(m.image.isEmpty() ? QIcon() : quova::windowIcon(m.image, QSize(16, 16)), m.title);
    a->setData(m.tag);
    // Choosing a folder is a command and not a destination in itself, so it takes no check mark.
    a->setCheckable(m.tag != OneClickDestination::ChooseFolderTag);
    a->setChecked(m.checked);
    a->setEnabled(m.enabled);
    const int tag = m.tag;
    // Handled directly, the choice would reach clear() and delete this action while it is still
    // emitting triggered; the queued connection lets the signal finish first. The tag is captured
    // by value because m doesn't outlive the loop.
    connect(a, &QAction::triggered, this, [this, tag] { ocuPathSelectAction(tag); }, Qt::QueuedConnection);
  }
}

void QXActionPaneViewController::menuWillOpen() {
  const int first = destination_.checkIcloudForOcu();
  rebuildOcuMenu();
  // A tag below DesktopTag means there is nothing to switch to. Otherwise the tag is handled as if
  // the user had chosen it, which rebuilds the menu once more.
  if (first >= OneClickDestination::DesktopTag) ocuPathSelectAction(first);
}

void QXActionPaneViewController::ocuPathSelectAction(int tag) {
  // False means the choice needs no folder panel, and only the display has to follow; true leads
  // on to the panel.
  if (!destination_.ocuPathSelectAction(tag)) {
    updateOcuSetting();
    return;
  }
  rebuildOcuMenu();
  // One panel at a time. A request made while the sheet is open ends here, but flags already set,
  // such as needDoOcu, stay and are honoured when the open panel is answered.
  if (choosingFolder_) return;
  FolderPanelRequest request;
  request.objectName = "ocuChooseFolderPanel";
  request.title = tr("Choose");
  // After a failed unzip the panel starts at the folder that failed. The path is cleared once
  // used, so a later, unrelated choice doesn't start there.
  request.directory = destination_.ocuFailPath;
  destination_.ocuFailPath.clear();
  choosingFolder_ = true;
  QPointer<QXActionPaneViewController> self(this);
  FolderPanel::shared().beginSheet(window(), request, [self](bool ok, const QString& folder) {
    if (!self) return;
    self->choosingFolder_ = false;
    OneClickDestination& d = self->destination_;
    // An accepted panel with no folder counts as cancelled.
    if (!ok || folder.isEmpty()) {
      d.panelCancelled();
      self->updateOcuSetting();
      return;
    }
    d.panelChoseFolder(folder);
    self->updateOcuSetting();
    // Each flag is cleared before oneClickUnzip() runs, because that call can lead back to this
    // method, open another panel and set the flags again for it.
    const bool selectLast = d.needSelectLastUnzipFolder;
    d.needSelectLastUnzipFolder = false;
    if (d.needDoOcu) {
      d.needDoOcu = false;
      self->oneClickUnzip();
    }
    if (selectLast) {
      // Comes after the unzip has been started, so the chosen folder serves for that unzip and the
      // destination then returns to the last unzip folder.
      d.kind = OneClickDestination::LastUnzipFolder;
      self->updateOcuSetting();
    }
  });
}

// The flag has to be set before the panel is asked for: its answer reads the flag to know that an
// unzip should follow the choice.
void QXActionPaneViewController::showPanelAndDoOcu() {
  destination_.needDoOcu = true;
  ocuPathSelectAction(OneClickDestination::ChooseFolderTag);
}

void QXActionPaneViewController::selectLastUnzipFolder() {
  destination_.needSelectLastUnzipFolder = true;
  showPanelAndDoOcu();
}

void QXActionPaneViewController::oneClickUnzip() {
  if (!vc_) return;
  destination_.setArchivePath(vc_->zipArchive()->filePath());
  // The plan is a decision only; the unzip starts in one of the branches below.
  const OneClickDestination::Plan plan = destination_.oneClickUnzip();
  switch (plan.what) {
    case OneClickDestination::Plan::ShowPanel: return showPanelAndDoOcu();
    case OneClickDestination::Plan::SelectLastUnzipFolder: return selectLastUnzipFolder();
    case OneClickDestination::Plan::Cloud: {
      QXSingletonCloudServiceDictionary& registry = QXSingletonCloudServiceDictionary::getInstance();
      // The branded service is a single shared one; other clouds are looked up by name and account
      // identifier, as several accounts may exist.
      const std::shared_ptr<Stratoline::CloudService> service =
          plan.cloudName == "Linkora" ? Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora)
                                      : registry.getCloudServiceWithCloudName(plan.cloudName, plan.cloudIdentifier);
      // Tested from left to right, so isLogin() isn't called on a null service and the connection
      // is checked last. A failure in any of them falls back to the folder panel instead of ending
      // the unzip.
      if (!service || !service->isLogin() || !vc_->collaborators()->checkInternetConnect()) return selectLastUnzipFolder();
      return ocuToCloud(service, plan.path);
    }
    case OneClickDestination::Plan::Local: return ocuToLocal(plan.path);
  }
}

void QXActionPaneViewController::ocuToCloud(const std::shared_ptr<Stratoline::CloudService>& service, const QString& path) {
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  QPointer<QXActionPaneViewController> self(this);
  // Runs when the cloud has answered, possibly long after the click, so both the pane and its view
  // controller are tested again.
  const auto unzipInto = [self](const PickerItemRef& folder) {
    if (self && self->vc_) self->vc_->oneClickUnzipToCloud(folder);
  };
  // The branded service always takes the unzip at its top.
  if (QXSingletonCloudServiceDictionary::getCloudServiceName(service) == "Linkora") {
    // The callback holds its own copy of root and ignores its arguments: the unzip starts once the
    // call comes back, whatever the listing held.
    root.reloadChildren([root, unzipInto](QList<PickerItemRef>, QString) { unzipInto(root); });
    return;
  }
  // Ends in one of two ways: unzipInto gets the folder, or the failure handler shows an alert.
  // Unlike a missing login, a failed walk doesn't lead to the folder panel.
  OneClickCloudWalk::walk(OneClickCloudWalk::folderNames(path, destination_.archiveBaseName()), root, unzipInto,
                          [self](OneClickCloudWalk::Failure failure) {
                            if (!self) return;
                            AlertRequest alert;
                            alert.message = failure.message;
                            alert.informativeText = failure.informativeText;
                            Prompter::shared().runAlert(alert);
                          });
}

// Reached through oneClickUnzip(), which has already tested vc_.
void QXActionPaneViewController::ocuToLocal(const QString& destination) {
  const OneClickDestination::LocalResult r = OneClickDestination::ocuToLocal(destination, destination_.archiveBaseName());
  if (r.ok) {
    vc_->oneClickUnzipToLocal(r.target);
    return;
  }
  // Set before the panel is asked for, since ocuPathSelectAction() uses it as the starting folder.
  // Choosing a folder there starts the unzip again, and another failure comes back here.
  destination_.ocuFailPath = r.failPath;
  showPanelAndDoOcu();
}

}  // namespace quova

// The pages' rules come from the QtCore models (texts, password, layout, pages, rating); this class
// turns clicks into calls on them and keeps the wizard's state for the life of its window.
#include "ui/vaultsend/QXVaultsendController.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "base/analytics/QXTallyportHelper.h"
#include "base/shell/ShellSettings.h"
#include "base/shell/TemporaryFolders.h"
#include "base/shell/TextUtilities.h"
#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXPickerItem.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/QXZipArchive.h"
#include "core/picker/PickerModes.h"
#include "core/sharing/QXAddWatermarkOperation.h"
#include "core/transfers/QXDownloadFromCloudOperation.h"
#include "core/vaultsend/MainThreadOwned.h"
#include "core/vaultsend/VaultsendLayout.h"
#include "core/vaultsend/VaultsendPassword.h"
#include "core/vaultsend/VaultsendRating.h"
#include "core/vaultsend/VaultsendText.h"
#include "platform/MainThread.h"
#include "platform/Panels.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "stratoline/CloudService.h"
#include "stratoline/CloudServiceFactory.h"
#include "ui/cloud/CloudAccountMenuItem.h"
#include "ui/picker/QXPickerWindow.h"
#include "ui/picker/QXPickerWindowController.h"
#include "ui/transfers/QXDownloadFromCloudProgressWindowController.h"
#include "ui/vaultsend/QXPromptView.h"
#include "ui/vaultsend/QXVaultsendItemCellView.h"

namespace quova {

namespace {

using Registry = QXSingletonCloudServiceDictionary;
// The order is an index shared with cloudListCheckboxes and accountLabels: Linkora must stay at 0,
// and detailButtons[i] belongs to entry i + 1. Reordering the names without the widgets would put
// one cloud's account on another's row.
const QStringList kClouds = {"Linkora", "Dropbox", "Google Drive", "OneDrive"};

// The registry's instance wins; the factory's shared service is the fallback when the registry has
// none.
CloudServicePtr linkoraService() {
  auto& registry = Registry::getInstance();
  if (CloudServicePtr s = registry.cloudService("Linkora")) return s;
  return Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora);
}

// A null service counts as signed out, so callers need no check of their own.
bool linkoraSignedIn() {
  const CloudServicePtr s = linkoraService();
  return s && s->isLogin();
}

// A cloud the dictionary does not hold gives an empty list, which callers read as "no account
// yet".
QStringList accountsOf(const QString& cloudName) {
  return Registry::getInstance().getMutliCloudIdentifierDictionary().value(cloudName).toStringList();
}

// The image name is kept in the button's "image" property beside the icon, so the state can be
// read back by name. An empty name removes the icon.
void setImage(QAbstractButton* b, const QString& name) {
  b->setProperty("image", name);
  b->setIcon(name.isEmpty() ? QIcon() : vaultsendIcon(name));
}

// One event per file, hence the fixed quantity of 1. Of the path, just the suffix goes into the
// event.
void trackFileAdd(bool dnd, const QString& path) {
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent(
      "feature.file-add", {{"source", dnd ? "dnd" : "picker"},
                           {"type", QFileInfo(path).suffix()},
                           {"quantity", "1"},
                           {"product.app-name", "Vaultsend"}});
}

// Size in bytes of a file, or of the files in a folder and its subfolders added up. A path that no
// longer exists counts as 0. The walk runs on the calling thread, so a large folder takes its time
// there.
qint64 entrySize(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return 0;
  if (!info.isDir()) return info.size();
  qint64 total = 0;
  QDirIterator it(path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) total += QFileInfo(it.next()).size();
  return total;
}

// Sets a box without its toggled signal: the wizard's own changes are no choice of the user's.
void setQuietly(QAbstractButton* box, bool on) {
  // The blocker restores the previous state when it leaves scope. Without it a toggled handler
  // that sets its own box back on would call itself again through the signal.
  const QSignalBlocker block(box);
  box->setChecked(on);
}

}  // namespace

QXVaultsendController::QXVaultsendController(Host host, const QStringList& scriptFiles, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(std::move(host)), scriptAddedFiles_(scriptFiles) {
  // The window deletes itself once closed, which is why callbacks that can arrive later hold a
  // QPointer and test it first.
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  setWindowTitle(QString());
  // its first and last pages have no title: an assistive tool still names the window
  setAccessibleName("Quova Vaultsend");
  // Fills v_ with the widgets; everything below, wire() included, dereferences them, so this has
  // to come first.
  buildVaultsendViews(this, v_);
  // The window takes its size before the page does, because the page is fitted to rect() on the
  // next line.
  resize(v_.sizes[VaultsendPage::StepOne]);
  page(VaultsendPage::StepOne)->setGeometry(rect());
  page(VaultsendPage::StepOne)->show();
  wire();
  // The window's load.
  pages_.reset();
  // The last used link account.
  const QString n = UserDefaults::standard().stringForKey("VaultsendUseCloudName");
  const QString id = UserDefaults::standard().stringForKey("VaultsendLastUseCloudIdentifier");
  // Restores the link account used last time. Linkora is looked up through its signed-in service,
  // while the other clouds need a stored account identifier; without one just the cloud's name is
  // kept.
  if (!n.isEmpty()) {
    emailLinkCloudName_ = n;
    if (n == "Linkora") {
      if (linkoraSignedIn()) {
        QPointer<QXVaultsendController> self(this);
        linkoraService()->loadAccountInfoWithCompletionBlock(
            [self](std::shared_ptr<const Stratoline::CloudAccountInfo> info, Stratoline::CloudErrorPtr) {
              // A failed load arrives without info and leaves the email empty.
              const QString email = info ? QString::fromStdString(info->email) : QString();
              // The widgets belong to the main thread, so the result is posted there, and the
              // wizard is tested inside the posted call since it may have closed in the meantime.
              MainThread::post([self, email] {
                if (!self) return;
                self->v_.emailLinkLabel->setText(self->linkLine("Linkora", email));
                setQuietly(self->v_.cloudListCheckboxes[0], true);
                self->v_.accountLabels[0]->setText(email);
              });
            });
      }
    } else if (!id.isEmpty()) {
      emailLinkCloudIdentifier_ = id;
      setQuietly(v_.cloudListCheckboxes[0], false);
      const QString email = Registry::getCloudAccountEmailWithAccountIdentifier(id);
      // An identifier that no longer resolves to an email leaves the labels and boxes alone,
      // though emailLinkCloudIdentifier_ stays set.
      if (!email.isEmpty()) {
        v_.emailLinkLabel->setText(linkLine(n, email));
        const int i = int(kClouds.indexOf(n));
        // Above 0 rules out both a name missing from kClouds (-1) and Linkora (0), which was
        // handled in the other branch.
        if (i > 0) {
          setQuietly(v_.cloudListCheckboxes[i], true);
          v_.accountLabels[i]->setText(email);
        }
      }
    }
  }
  // Files handed over at creation take the same way in as picked ones, which needs the views and
  // the wiring to be in place. They are counted as "picker" in the tracking, since dnd is false.
  if (!scriptAddedFiles_.isEmpty()) {
    addFiles(scriptAddedFiles_, false);
    scriptAddedFiles_.clear();
  }
  QFont underlined = v_.privacyPolicyBtn->font();
  underlined.setUnderline(true);
  v_.privacyPolicyBtn->setFont(underlined);
  QFont survey = v_.surveyOtherTextView->font();
  survey.setPointSize(14);
  v_.surveyOtherTextView->setFont(survey);
  v_.surveyOtherTextView->setPlaceholderText("Start typing to tell us what you think.");
  // Must run before the loops below: they draw the selected buttons from direction_ and
  // placement_, which this call may replace with the stored values.
  setupWatermarkDefaultSettings();
  // The selected button's image has its index once, the others' twice: with direction_ at 2,
  // button 2 gets watermark_direction_2 and button 1 gets watermark_direction_11.
  // watermarkDirectionBtnAction uses the same names.
  for (int i = 0; i < v_.directionButtons.size(); ++i)
    setImage(v_.directionButtons[i], QString("watermark_direction_%1%2").arg(i).arg(i == direction_ ? QString() : QString::number(i)));
  for (int i = 0; i < v_.placementButtons.size(); ++i)
    setImage(v_.placementButtons[i], i == placement_ ? "watermark_placement_select" : QString());
  // Resize options count from 1 and the buttons from 0, so option 2 ticks button 1.
  setQuietly(v_.reduceOptionButtons[resizeOption_ - 1], true);
}

QXVaultsendController::~QXVaultsendController() = default;

// show() alone does not bring an already visible window to the front, so it is raised and
// activated as well.
void QXVaultsendController::present() {
  show();
  raise();
  activateWindow();
}

QString QXVaultsendController::privacyPolicyAddress() { return "https://" + ShellSettings::webHost() + "/privacy"; }

// Called once, from the constructor. Calling it again would connect every handler twice and create
// a second pair of menus.
void QXVaultsendController::wire() {
  // Step one.
  connect(v_.selectFilesButton, &QPushButton::clicked, this, [this] { presentPanelToAddFilesToVaultsend(); });
  addMenu_ = new QMenu(this);
  listAddMenu_ = new QMenu(this);
  for (auto [m, button] : {std::pair{addMenu_, v_.addFromPopUp}, std::pair{listAddMenu_, v_.listAddFromPopUp}}) {
    // A plain pointer for the lambdas to capture, since a structured binding cannot be captured
    // before C++20.
    QMenu* menu = m;
    buildAddMenu(menu);
    button->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuWillOpen(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { menuDidClose(menu); });
  }
  // Sets up the cloud entries now, ahead of the first opening; menuWillOpen repeats it so that
  // each opening shows the current accounts.
  rebuildAddMenu();
  connect(v_.continueButton, &QPushButton::clicked, this, [this] { continueBtnAction(); });
  connect(v_.fileTable, &QTableWidget::itemSelectionChanged, this, [this] { tableViewSelectionDidChange(); });
  for (auto [p, b] : v_.backButtons.asKeyValueRange()) connect(b, &QPushButton::clicked, this, [this] { backBtnAction(); });
  // Step two.
  connect(v_.zipFileNameLabel, &QLineEdit::textEdited, this, [this] { nameChanged_ = true; });
  // Every box acts on its change of state however it comes (a click, a key, an assistive tool's toggle,
  // which sends no click); the wizard sets boxes itself only quietly. A box that stands for one choice
  // among several chooses it even when turned off, as its click did.
  connect(v_.emailAttachmentCheckbox, &QCheckBox::toggled, this, [this] { emailAsAttachment(); });
  connect(v_.emailLinkCheckbox, &QCheckBox::toggled, this, [this] { emailLink(); });
  connect(v_.chooseAccountButton, &QPushButton::clicked, this, [this] { addCloudAccount(); });
  // The handler reads the box's new state itself, so the signal's argument is dropped.
  connect(v_.encryptFileCheckbox, &QCheckBox::toggled, this, [this] { encryptFileCheckboxAction(); });
  connect(v_.encryptSettingsButton, &QPushButton::clicked, this, [this] { encryptAction(); });
  connect(v_.passwordVisibilityBtn, &QToolButton::clicked, this, [this] { changePasswordVisibility(); });
  connect(v_.passwordCopyBtn, &QPushButton::clicked, this, [this] { copyCurrentPassword(); });
  connect(v_.stepTwoNextButton, &QPushButton::clicked, this, [this] { stepTwoNext(); });
  // Cloud pages.
  for (int i = 0; i < v_.cloudListCheckboxes.size(); ++i)
    connect(v_.cloudListCheckboxes[i], &QCheckBox::toggled, this, [this, i] { cloudListCheckboxAction(i); });
  for (int i = 0; i < v_.detailButtons.size(); ++i)
    connect(v_.detailButtons[i], &QPushButton::clicked, this, [this, i] {
      // Linkora has no detail button, hence the shift by one: button 0 belongs to Dropbox.
      const QString cloud = kClouds[i + 1];
      // A cloud with accounts opens its detail page. One without goes straight to a login under a
      // newly generated identifier, and addCloudAccount then refreshes the list page.
      if (!accountsOf(cloud).isEmpty()) {
        showCloudDetailWithCloudName(cloud);
        pushView(VaultsendPage::CloudDetail);
        return;
      }
      auto account = QXCloudServiceAccount::create(
          cloud, Registry::getInstance().getCloudServiceWithCloudName(cloud, Registry::generateAccountIdentiferWithCloudName(cloud)));
      account->loginWithComplementedHandler([this] { addCloudAccount(); });
    });
  connect(v_.linkoraLoginButton, &QPushButton::clicked, this, [this] {
    auto account = QXCloudServiceAccount::create("Linkora", linkoraService());
    account->loginWithComplementedHandler([this] {
      // The service's name stands in for the email here; addCloudAccount replaces it when it next
      // loads the account info.
      v_.accountLabels[0]->setText("Linkora");
      v_.linkoraLoginButton->hide();
    });
  });
  connect(v_.cloudAccountDoneButton, &QPushButton::clicked, this, [this] { cloudAccountDone(); });
  // Three rows is the limit throughout the account page: showCloudDetailWithCloudName fills as
  // many and hides the add button once they are used up.
  for (int i = 0; i < 3; ++i) {
    connect(v_.accountCheckboxes[i], &QCheckBox::toggled, this, [this, i] { cloudAccountCheckBoxAction(i); });
    connect(v_.signOutButtons[i], &QPushButton::clicked, this, [this, i] { signOutAccountAction(i); });
  }
  connect(v_.addAccountButton, &QPushButton::clicked, this, [this] {
    // Copied because the login ends later, and currentConfigCloudName_ may name another cloud by
    // then.
    const QString cloud = currentConfigCloudName_;
    auto account = QXCloudServiceAccount::create(
        cloud, Registry::getInstance().getCloudServiceWithCloudName(cloud, Registry::generateAccountIdentiferWithCloudName(cloud)));
    account->loginWithComplementedHandler([this, cloud] { showCloudDetailWithCloudName(cloud); });
  });
  // Password page.
  connect(v_.suggestPasswordCheckbox, &QCheckBox::toggled, this, [this] { suggestPasswordCheckboxAction(); });
  connect(v_.customPasswordCheckbox, &QCheckBox::toggled, this, [this] { customPasswordCheckboxAction(); });
  connect(v_.suggestPasswordCopyBtn, &QPushButton::clicked, this, [this] { copySuggestPassword(); });
  connect(v_.customPasswordCopyBtn, &QPushButton::clicked, this, [this] { copyCustomPassword(); });
  connect(v_.passwordOkButton, &QPushButton::clicked, this, [this] { passwordViewBack(); });
  // Step three.
  for (auto [p, b] : v_.settingsButtons.asKeyValueRange()) {
    const VaultsendPage which = p;
    connect(b, &QPushButton::clicked, this, [this, which] { showOptionSettings(which); });
  }
  // The choice follows the box however it changes: a click, the keyboard, or an assistive tool's
  // toggle (which sends no click).
  auto pair = [this](QCheckBox* row, QCheckBox* setting, bool* flag) {
    // Ties a row's box, the matching box on its settings page and a flag of the wizard together.
    // The boxes are set without blocking signals, but setChecked emits toggled only on a real
    // change, so the echo between the two stops after one round.
    auto follow = [row, setting, flag](bool on) {
      *flag = on;
      row->setChecked(on);
      // The settings box may be null, in which case the row's box alone drives the flag.
      if (setting) setting->setChecked(on);
    };
    connect(row, &QCheckBox::toggled, this, follow);
    if (setting) connect(setting, &QCheckBox::toggled, this, follow);
  };
  // The flags are members passed by address; the connections have the wizard as context and end
  // with it, so the pointers cannot outlive them.
  pair(v_.watermarkEnableCheckbox, v_.watermarkSettingCheckbox, &addWatermark_);
  pair(v_.reducePhotoEnableCheckbox, v_.reducePhotoSettingCheckbox, &reducePhoto_);
  pair(v_.convertPdfEnableCheckbox, v_.convertPdfSettingCheckbox, &convertPdf_);
  // Combining has its own handler instead of pair() because the name field and the
  // delete-originals box follow the choice too.
  connect(v_.combinePdfEnableCheckbox, &QCheckBox::toggled, this, [this](bool on) { combinePdfCheckboxAction(on); });
  connect(v_.combinePdfSettingCheckbox, &QCheckBox::toggled, this, [this](bool on) { combinePdfCheckboxAction(on); });
  // An alert about an empty name is out of date as soon as the user types.
  connect(v_.combinePdfNameLabel, &QLineEdit::textEdited, this, [this] { v_.combinePdfAlertLabel->clear(); });
  connect(v_.combinePdfOkButton, &QPushButton::clicked, this, [this] { combinePdfBackAction(); });
  // Shared by the row and the settings page. The folder is filled in on turning on, so a copy has
  // a destination even if the settings page is never opened.
  auto saveCopyFollow = [this](bool on) {
    saveCopy_ = on;
    if (saveCopy_) configDefaultSaveCopyPath();
    setQuietly(v_.saveCopyEnableCheckbox, saveCopy_);
    setQuietly(v_.saveCopySettingCheckbox, saveCopy_);
  };
  connect(v_.saveCopyEnableCheckbox, &QCheckBox::toggled, this, saveCopyFollow);
  connect(v_.saveCopySettingCheckbox, &QCheckBox::toggled, this, saveCopyFollow);
  connect(v_.chooseSaveCopyButton, &QPushButton::clicked, this, [this] { chooseSaveCopyPath(); });
  connect(v_.saveCopyOkButton, &QPushButton::clicked, this, [this] { saveCopyBackAction(); });
  connect(v_.autoDeleteEnableCheckbox, &QCheckBox::toggled, this, [this](bool on) { autoDeleteCheckboxAction(on); });
  connect(v_.expireDateTextField, &QLineEdit::textEdited, this, [this](const QString& t) { expireDaysTyped(t); });
  connect(v_.expireDateStepper, &QSpinBox::valueChanged, this, [this](int days) {
    // While the user types, the field has the focus and is left alone, or the text would be
    // replaced under the cursor. Stepping from elsewhere writes the number into it.
    if (v_.expireDateTextField->text() != QString::number(days) && !v_.expireDateTextField->hasFocus())
      v_.expireDateTextField->setText(QString::number(days));
    updateExpireDate(days);
  });
  connect(v_.autoDeleteOkButton, &QPushButton::clicked, this, [this] { backBtnAction(); });
  connect(v_.optionOkButton, &QPushButton::clicked, this, [this] { backBtnAction(); });
  for (int i = 0; i < v_.placementButtons.size(); ++i)
    connect(v_.placementButtons[i], &QToolButton::clicked, this, [this, i] { watermarkPlacementBtnAction(i); });
  for (int i = 0; i < v_.directionButtons.size(); ++i)
    connect(v_.directionButtons[i], &QToolButton::clicked, this, [this, i] { watermarkDirectionBtnAction(i); });
  // The slider is the inverse of the stored value, in percent: 30 gives a transparency_ of 0.7.
  // setupWatermarkDefaultSettings does the reverse.
  connect(v_.transparencySlider, &QSlider::valueChanged, this, [this](int value) { transparency_ = 1.0 - value / 100.0; });
  // The option is read from the button's tag, not from its position in the list.
  for (QCheckBox* b : v_.reduceOptionButtons)
    connect(b, &QCheckBox::toggled, this, [this, b] { resizeOptionSelect(b->property("tag").toInt()); });
  connect(v_.shareButton, &QPushButton::clicked, this, [this] { startVaultsend(); });
  // Ending pages.
  for (QToolButton* star : v_.starButtons)
    connect(star, &QToolButton::clicked, this, [this, star] { rateBtnAction(star->property("tag").toInt()); });
  connect(v_.waitFinishBtn, &QPushButton::clicked, this, [this] { finish(v_.waitFinishBtn); });
  connect(v_.rateFinishBtn, &QPushButton::clicked, this, [this] { finish(v_.rateFinishBtn); });
  for (int i = 0; i < v_.surveyButtons.size(); ++i)
    connect(v_.surveyButtons[i], &QCheckBox::toggled, this, [this, i] { surveyOptionAction(i); });
  connect(v_.surveyOtherDetailBackBtn, &QPushButton::clicked, this, [this] { surveyBack(); });
  connect(v_.surveyOtherTextView, &QPlainTextEdit::textChanged, this, [this] {
    // Text decides whether the survey can be sent just for choice 3; the other choices enable the
    // button by themselves.
    if (v_.surveyButtons[3]->isChecked()) v_.surveySubmitBtn->setEnabled(!v_.surveyOtherTextView->toPlainText().isEmpty());
  });
  connect(v_.surveySubmitBtn, &QPushButton::clicked, this, [this] { surveySubmitAction(); });
  connect(v_.skipSurveyBtn, &QPushButton::clicked, this, [this] { skipSurvey(); });
  connect(v_.privacyPolicyBtn, &QPushButton::clicked, this, [this] { privacyPolicyBtnAction(); });
}

// ---- pages ----

void QXVaultsendController::setView(VaultsendPage which) {
  // Swaps the visible page without touching the stack, so a page shown this way cannot be left
  // with Back for the one before it. The run's end pages and the survey rely on that; pushView is
  // the variant that can be undone.
  QWidget* next = page(which);
  // Read before pages_.show(which) changes what current() means; the old page's size is needed for
  // the new frame.
  QWidget* current = page(pages_.current());
  const QSize currentSize = current ? current->size() : size();
  // A page with no size on record takes over the size of the page being left.
  const QSize nextSize = v_.sizes.value(which, currentSize);
  const QRect frame = VaultsendLayout::frameForPage(geometry(), currentSize, nextSize);
  if (current && current != next) current->hide();
  // Has to come before setGeometry: the resize event fits and records the size of whatever page is
  // current, so in the other order the new size would be stored under the old page.
  pages_.show(which);
  setGeometry(frame);
  // Set explicitly because no resize event comes when both pages have the same size.
  next->setGeometry(rect());
  next->show();
}

// Shows the page and also puts it on the stack, which is what backBtnAction walks down.
void QXVaultsendController::pushView(VaultsendPage which) {
  setView(which);
  pages_.push(which);
}

void QXVaultsendController::backBtnAction() {
  QList<VaultsendPage> stack = pages_.stack();
  // The lowest page has nothing beneath it, so Back does nothing there.
  if (stack.size() <= 1) return;
  // With the stack StepOne, StepTwo, Encrypt this is StepTwo: the page under the top is shown,
  // then the top is dropped.
  const VaultsendPage under = stack[stack.size() - 2];
  setView(under);
  pages_.pop();
}

void QXVaultsendController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (QWidget* p = page(pages_.current())) {
    p->setGeometry(rect());
    // Each page remembers the size the user gave it, and setView restores it on the next visit. An
    // entry written here replaces the one from buildVaultsendViews.
    v_.sizes[pages_.current()] = size();
  }
}

// ---- step one ----

void QXVaultsendController::buildAddMenu(QMenu* menu) {
  // Adds one entry and hands the triggered action to its handler, which lets a cloud's entry read
  // the account from the action's data at click time.
  auto item = [menu, this](const QString& title, std::function<void(QAction*)> act) {
    auto* a = new QAction(title, menu);
    // Triggering a checkable action ticks it; menuWillOpen clears the ticks, so an earlier choice
    // does not show at the next opening.
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [a, act] { act(a); });
    menu->addAction(a);
    return a;
  };
  item("Local Files...", [this](QAction*) { addItemsFromLocal(); });
  // Opens the same panel as the local files. The object name is what rebuildAddMenu looks for when
  // it enables or disables the entry.
  item("iCloud Drive...", [this](QAction*) { addItemsFromLocal(); })->setObjectName("iCloudDrive");
  item("Linkora...", [this](QAction*) { addItemsFromCloud("Linkora", {}); });
  // The object name must equal the cloud's name in kClouds, or rebuildAddMenu passes the entry by
  // and its accounts are not set up. Linkora's entry has no object name and needs no account.
  for (const QString& cloud : {QString("Dropbox"), QString("Google Drive"), QString("OneDrive")}) {
    // An item carries its account; the parent of a sub-menu carries none and does nothing.
    item(cloud + "...", [this, cloud](QAction* a) { addItemsFromCloud(cloud, a->data().toString()); })
        ->setObjectName(cloud);
  }
  // Comes last so that the title is placed in front of the entries already added.
  insertTitleItem(menu);
}

// Puts a checked "+" entry at the top while the menu is closed. It is found again by its object
// name, "title", and menuWillOpen takes it out before the list appears.
void QXVaultsendController::insertTitleItem(QMenu* menu) {
  auto* title = new QAction("+", menu);
  title->setObjectName("title");
  title->setCheckable(true);
  title->setChecked(true);
  const QList<QAction*> items = menu->actions();
  // A null position makes insertAction append, which covers an empty menu.
  menu->insertAction(items.isEmpty() ? nullptr : items.first(), title);
}

// Turns the closed state of the menu into the open one: title out, ticks cleared, accounts brought
// up to date. menuDidClose puts the title back.
void QXVaultsendController::menuWillOpen(QMenu* menu) {
  const QList<QAction*> items = menu->actions();
  if (!items.isEmpty() && items.first()->objectName() == "title") {
    menu->removeAction(items.first());
    // Deleted later because the menu is in the middle of opening; removeAction has already taken
    // it off the list.
    items.first()->deleteLater();
  }
  // Asks the menu again, because items still holds the title that was just removed.
  for (QAction* a : menu->actions()) a->setChecked(false);
  rebuildAddMenu();
}

void QXVaultsendController::menuDidClose(QMenu* menu) {
  // After the chosen item's action, as the menu's own selection would be.
  QPointer<QMenu> guard(menu);
  // A zero delay runs this on the next turn of the event loop. The menu is guarded on its own
  // since it may be gone by then.
  QTimer::singleShot(0, this, [guard] {
    if (!guard) return;
    const QList<QAction*> items = guard->actions();
    // If the title is already there, a second one is not added.
    if (items.isEmpty() || items.first()->objectName() != "title") insertTitleItem(guard);
  });
}

// Works on both add menus, so whichever opens next shows the same state.
void QXVaultsendController::rebuildAddMenu() {
  for (QMenu* menu : {addMenu_, listAddMenu_})
    for (QAction* a : menu->actions()) {
      // Without a library folder there is nothing to open, and the entry is greyed out.
      if (a->objectName() == "iCloudDrive") a->setEnabled(!ShellSettings::libraryFolder().isEmpty());
      if (!kClouds.contains(a->objectName())) continue;
      const QString cloud = a->objectName();
      // The callback receives the account's identifier and goes straight to addItemsFromCloud; an
      // empty one makes that method return at once.
      CloudAccountMenuItem::configure(a, cloud, [this, cloud](const QString& id) { addItemsFromCloud(cloud, id); });
    }
}

// The one way into items_ for panels, drops, cloud downloads and script files. items_ holds local
// paths without duplicates, in the order they were added; reloadFileTable depends on that, since
// it finds a row by its path.
void QXVaultsendController::addFiles(const QStringList& paths, bool dnd) {
  for (const QString& p : paths) {
    // Accepts plain paths and file: URLs. A URL that yields no local path becomes empty and is
    // skipped on the next line.
    const QString path = p.startsWith("file:") ? QUrl(p).toLocalFile() : p;
    // The same path is added and tracked once, also when it occurs twice in one call.
    if (path.isEmpty() || items_.contains(path)) continue;
    items_ << path;
    trackFileAdd(dnd, path);
  }
  // If nothing usable came in and the list was empty before, the starting view stays.
  if (items_.isEmpty()) return;
  // The height comes from the total number of entries, not from how many were just added. The top
  // left corner stays where it is, so a change shows at the lower edge.
  const int height = VaultsendLayout::heightForListCount(this->height(), int(items_.size()));
  if (height != this->height()) setGeometry(QRect(geometry().topLeft(), QSize(width(), height)));
  v_.initialView->hide();
  v_.listContentView->show();
  setWindowTitle("Quova Vaultsend");
  // The table is rebuilt before the sizes are read, and both work from the finished items_.
  reloadFileTable();
  updateFileSize();
}

void QXVaultsendController::reloadFileTable() {
  // Changing rows and selection would otherwise send itemSelectionChanged in the middle of the
  // rebuild, while some rows still hold their old cells.
  const QSignalBlocker quiet(v_.fileTable);
  const int selected = v_.fileTable->currentRow();
  v_.fileTable->setRowCount(int(items_.size()));
  for (int r = 0; r < items_.size(); ++r) {
    auto* item = v_.fileTable->item(r, 0);
    // Existing table items are reused, while the cell widgets are created anew for each row;
    // setCellWidget deletes the one it replaces.
    if (item == nullptr) v_.fileTable->setItem(r, 0, item = new QTableWidgetItem);
    item->setToolTip(TextUtilities::plainToolTip(items_[r]));
    auto* cell = new QXVaultsendItemCellView(Workspace::iconForFile(items_[r]), QFileInfo(items_[r]).fileName());
    cell->setToolTip(TextUtilities::plainToolTip(items_[r]));
    const QString path = items_[r];
    // The path is captured rather than the row, because rows move up when one above them is
    // deleted. A path no longer listed gives -1, which removeRow ignores.
    cell->deleteBlock = [this, path] { removeRow(int(items_.indexOf(path))); };
    v_.fileTable->setCellWidget(r, 0, cell);
  }
  // The former row is selected again by number, provided the list still reaches that far.
  if (selected >= 0 && selected < items_.size()) v_.fileTable->selectRow(selected);
}

// Null for a row without a cell widget, so callers test the result.
QXVaultsendItemCellView* QXVaultsendController::rowView(int row) const {
  return qobject_cast<QXVaultsendItemCellView*>(v_.fileTable->cellWidget(row, 0));
}

// Clears every mark at once and sets the new one 10 ms later, reading the selection at that
// moment. If it changes twice in quick succession, both timers mark the row selected last.
void QXVaultsendController::tableViewSelectionDidChange() {
  for (int r = 0; r < v_.fileTable->rowCount(); ++r)
    if (QXVaultsendItemCellView* cell = rowView(r)) cell->setMarked(false);
  // The mark follows once the rows are laid out again.
  QPointer<QTableWidget> table(v_.fileTable);
  QTimer::singleShot(10, this, [this, table] {
    if (!table) return;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    // Just the first selected row is marked.
    if (QXVaultsendItemCellView* cell = rowView(rows.first().row())) cell->setMarked(true);
  });
}

void QXVaultsendController::removeRow(int row) {
  // Also catches the -1 that a cell's delete block passes when its path is no longer listed.
  if (row < 0 || row >= items_.size()) return;
  // Both removals use the same index, which keeps row r of the table matched to items_[r].
  items_.removeAt(row);
  v_.fileTable->removeRow(row);
  updateFileSize();
}

// Adds the sizes up from disk each time, so a file that changed since it was added is counted as
// it is now.
void QXVaultsendController::updateFileSize() {
  if (items_.isEmpty()) {
    v_.fileSizeLabel->clear();
    return;
  }
  qint64 total = 0;
  for (const QString& p : items_) total += entrySize(p);
  const QString line = VaultsendText::sizeLine(total, int(items_.size()));
  v_.fileSizeLabel->setText(line);
  // The second label gets the same line as the first.
  v_.fileSizeLabelTwo->setText(line);
}

void QXVaultsendController::presentPanelToAddFilesToVaultsend() {
  PanelRequest r;
  r.kind = PanelRequest::Kind::Open;
  r.title = "Select file(s) to add";
  r.prompt = "Add";
  r.multiple = true;
  r.folders = true;
  r.directory = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  // The sheet returns at once and reports later, when the wizard may already have closed; hence
  // the guarded pointer.
  QPointer<QXVaultsendController> self(this);
  Panels::shared().beginSheet(this, r, [self](PanelResult result) {
    if (self && result.accepted) self->addFiles(result.paths, false);
  });
}

void QXVaultsendController::addItemsFromLocal() {
  PanelRequest r;
  r.kind = PanelRequest::Kind::Open;
  r.prompt = "Add";
  r.multiple = true;
  r.folders = true;
  // This panel blocks until it is answered, so the result is used directly, without a callback.
  const PanelResult result = Panels::shared().runModal(r);
  if (result.accepted) addFiles(result.paths, false);
}

// One picker per cloud, created at the first request and kept, so reopening a cloud finds the same
// window.
QXPickerWindowController* QXVaultsendController::picker(const QString& cloudName) {
  auto& p = pickers_[cloudName];
  if (!p) {
    p = std::make_unique<QXPickerWindowController>();
    p->setPickerCloudServiceName(cloudName);
  }
  return p.get();
}

// Null while no download is under way; downloadNext resets the pointer at the end of the chain.
QWidget* QXVaultsendController::downloadProgressWindow() const { return downloadProgress_.get(); }

void QXVaultsendController::addItemsFromCloud(const QString& cloudName, const QString& accountIdentifier) {
  // The parent of an account submenu does nothing.
  if (cloudName != "Linkora" && accountIdentifier.isEmpty()) return;
  QXPickerWindowController* p = picker(cloudName);
  // Set on each opening, because the picker is shared by all accounts of a cloud and may still
  // hold the previous one.
  if (cloudName != "Linkora") p->setCloudIdentifier(accountIdentifier);
  p->setPickerStyleMask(picker::kModeJobItems);
  QPointer<QXVaultsendController> self(this);
  // p is owned by pickers_, which lasts as long as the wizard, so the test of self covers p as
  // well. Other result codes, a cancel among them, add nothing.
  p->showWindow(this, nullptr, [self, p](int code) {
    if (self && code == picker::kCodeJobItems) self->downloadPicked(p->selectedObjects(), p->currentCloudServiceName());
  });
}

void QXVaultsendController::downloadPicked(const QList<PickerItemRef>& items, const QString& cloudName) {
  if (items.isEmpty()) return;
  for (const PickerItemRef& item : items) {
    // A name no file here can take ends the pick with nothing added.
    if (item.name().toUtf8().size() > 255) {
      Prompter::shared().runAlert({QString("The name \u201C%1\u201D is too long.").arg(item.name()),
                                   "File names can be at most 255 bytes long.", {}, AlertRequest::Style::Warning});
      return;
    }
  }
  // Each pick gets its own folder, which lets the end of the chain take everything in it as this
  // pick's files.
  downloadTempPath_ = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvVS.XXXXXX");
  // No folder, no download: an empty path would leave the files without a destination.
  if (downloadTempPath_.isEmpty()) return;
  downloadNext(items, 0, cloudName);
}

// One step of the chain, on the main thread: a fresh progress window where the last one stood, the
// item's download on the wizard's queue, and the next step once it has ended however it ended.
void QXVaultsendController::downloadNext(const QList<PickerItemRef>& items, int index, const QString& cloudName) {
  // End of the chain: the progress window goes away and the contents of the folder join the list.
  if (index >= items.size()) {
    if (downloadProgress_) downloadProgress_->hide();
    downloadProgress_.reset();
    QStringList arrived;
    // The folder itself is listed instead of the picked items, so what is added is what arrived,
    // under the name it has on disk. Hidden entries are included, or a picked dot file would be
    // lost.
    for (const QString& name : QDir(downloadTempPath_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
      arrived << downloadTempPath_ + "/" + name;
    addFiles(arrived, false);
    return;
  }
  // Shared ownership, because the operation keeps the window as its delegate while the wizard
  // holds it as downloadProgress_.
  auto window = ownedOnMainThread(new QXDownloadFromCloudProgressWindowController);
  // An x of 0 or less is taken as "no place known yet" and leaves the window where it opens.
  if (downloadDialogOrigin_.x() > 0) window->move(downloadDialogOrigin_);
  window->show();
  window->raise();
  // The old window is hidden after the new one is up, so there is no moment without a progress
  // window between two items.
  if (downloadProgress_) downloadProgress_->hide();
  downloadProgress_ = window;
  emit downloadProgressWindowShown(window.get());
  auto op = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{items[index]}, downloadTempPath_);
  op->setDelegate(window);
  op->setUsingCloudServiceName(cloudName);
  QPointer<QXVaultsendController> self(this);
  op->setOnAllTaskCompleted([self, items, index, cloudName] {
    // Posted because the chain touches windows and must go on in the main thread; items and index
    // travel by copy, as this call has returned long before.
    MainThread::post([self, items, index, cloudName] {
      if (!self) return;
      if (self->downloadProgress_) {
        // The place is noted before the next step replaces the window, so one the user has dragged
        // aside stays there for the next item.
        self->downloadDialogOrigin_ = self->downloadProgress_->pos();
        self->lastDownloadDialog_ = self->downloadProgress_.get();
      }
      self->downloadNext(items, index + 1, cloudName);
    });
  });
  // Queued last: once in the queue it may start at once, so the delegate, cloud name and
  // completion handler have to be set already.
  VaultsendRun::wizardQueue().addOperation(op);
}

// One local file among the URLs is enough; dropEvent leaves out the rest.
static bool offersFiles(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return false;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) return true;
  return false;
}

// Settles what the drag source is told: a link if it allows one, otherwise a copy, otherwise a
// refusal. A source offering nothing but a move is turned away, since the wizard does not take
// files over from their place.
static void chooseDropAction(QDropEvent* event) {
  if (!offersFiles(event->mimeData())) return event->ignore();
  if (event->possibleActions() & Qt::LinkAction)
    event->setDropAction(Qt::LinkAction);
  else if (event->possibleActions() & Qt::CopyAction)
    event->setDropAction(Qt::CopyAction);
  else
    return event->ignore();
  // accept() keeps the action set above; acceptProposedAction() would put the source's own
  // proposal back.
  event->accept();
}

// Files can be dropped on the first page alone, because the later pages were laid out from the
// list as it stood.
void QXVaultsendController::dragEnterEvent(QDragEnterEvent* event) {
  if (pages_.current() != VaultsendPage::StepOne) return event->ignore();
  chooseDropAction(event);
}
void QXVaultsendController::dragMoveEvent(QDragMoveEvent* event) {
  // Tested again here, as Qt asks for an answer on each move and the page may have changed since
  // the drag entered.
  if (pages_.current() != VaultsendPage::StepOne) return event->ignore();
  chooseDropAction(event);
}
void QXVaultsendController::dropEvent(QDropEvent* event) {
  chooseDropAction(event);
  // chooseDropAction has marked the event as ignored when it holds no local file or no fitting
  // action.
  if (!event->isAccepted()) return;
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  addFiles(paths, true);
}

// ---- step two ----

void QXVaultsendController::continueBtnAction() {
  // The rows may all have been deleted since the list was shown; the button then leads back to the
  // starting view.
  if (items_.isEmpty()) {
    v_.listContentView->hide();
    v_.initialView->show();
    setWindowTitle(QString());
    return;
  }
  // A name is proposed just for an empty field, so one typed on an earlier visit survives going
  // back to add files.
  if (v_.zipFileNameLabel->text().isEmpty()) {
    // setText does not send textEdited, so the flag stays false for a proposed name and turns true
    // when the user edits it.
    nameChanged_ = false;
    v_.zipFileNameLabel->setText(VaultsendText::proposedName(items_));
  }
  pushView(VaultsendPage::StepTwo);
}

// Attachment and link behave like radio buttons: clicking the ticked box turns it off first, and
// this turns it on again quietly.
void QXVaultsendController::emailAsAttachment() {
  setQuietly(v_.emailAttachmentCheckbox, true);
  setQuietly(v_.emailLinkCheckbox, false);
  v_.cloudAccountNoticeView->hide();
}

void QXVaultsendController::emailLink() {
  setQuietly(v_.emailLinkCheckbox, true);
  setQuietly(v_.emailAttachmentCheckbox, false);
  // The label's text doubles as the state: "Add account" means no account is chosen.
  // signOutAccountAction and cloudAccountDone write exactly this text, so all of them must change
  // together.
  v_.cloudAccountNoticeView->setVisible(v_.emailLinkLabel->text() == "Add account");
}

QString QXVaultsendController::linkLine(const QString& cloud, const QString& detail) const {
  return QString("%1(%2)").arg(cloud, detail);
}

// A name not in kClouds is ignored.
void QXVaultsendController::setAccountLine(const QString& cloudName, const QString& text) {
  const int i = int(kClouds.indexOf(cloudName));
  if (i >= 0) v_.accountLabels[i]->setText(text);
}

// Brings the cloud list up to date and opens it. It also runs after a login started from that
// page, so it must cope with the page being open already.
void QXVaultsendController::addCloudAccount() {
  if (linkoraSignedIn()) {
    v_.linkoraLoginButton->hide();
    QPointer<QXVaultsendController> self(this);
    linkoraService()->loadAccountInfoWithCompletionBlock(
        [self](std::shared_ptr<const Stratoline::CloudAccountInfo> info, Stratoline::CloudErrorPtr) {
          const QString email = info ? QString::fromStdString(info->email) : QString();
          MainThread::post([self, email] {
            // Without an email the service's name is shown, so a signed-in row does not look
            // empty.
            if (self) self->v_.accountLabels[0]->setText(email.isEmpty() ? QString("Linkora") : email);
          });
        });
  } else {
    v_.accountLabels[0]->setText("Create an account for free or log in");
    v_.linkoraLoginButton->show();
  }
  for (const QString& cloud : {QString("OneDrive"), QString("Google Drive"), QString("Dropbox")}) {
    const QStringList ids = accountsOf(cloud);
    // A single account leaves nothing to choose and is taken as the cloud's account. With two or
    // more the user picks on the detail page, and cloudConfigs_ keeps its entry.
    if (ids.size() != 1) continue;
    cloudConfigs_[cloud] = ids[0];
    setAccountLine(cloud, Registry::getCloudAccountEmailWithAccountIdentifier(ids[0]));
  }
  v_.cloudAccountAlertLabel->clear();
  // When the list is already showing, a second push would put it on the stack twice and Back would
  // seem to do nothing.
  if (pages_.current() != VaultsendPage::CloudList) pushView(VaultsendPage::CloudList);
}

// Leaves exactly the given box ticked, with signals blocked so that this handler does not run
// again.
void QXVaultsendController::cloudListCheckboxAction(int index) {
  for (int i = 0; i < v_.cloudListCheckboxes.size(); ++i) setQuietly(v_.cloudListCheckboxes[i], i == index);
}

void QXVaultsendController::showCloudDetailWithCloudName(const QString& cloudName) {
  v_.cloudAccountTitleLabel->setText(cloudName);
  // The account rows, sign-out buttons and add button all refer to this cloud and to the
  // identifiers read on the next line, so both must be set before any of them is used.
  currentConfigCloudName_ = cloudName;
  currentCloudIdentifiers_ = accountsOf(cloudName);
  QString marked = cloudConfigs_.value(cloudName);
  // The first time an account is already set for the link, that one is marked instead of the
  // cloud's entry in cloudConfigs_. The flag then hands over to cloudConfigs_, or later choices
  // would be overruled at each opening.
  if (!configedHistoryCloud_ && !emailLinkCloudIdentifier_.isEmpty()) {
    marked = emailLinkCloudIdentifier_;
    configedHistoryCloud_ = true;
  }
  for (int k = 0; k < 3; ++k) {
    const bool visible = k < currentCloudIdentifiers_.size();
    v_.accountViews[k]->setVisible(visible);
    // Hidden rows keep their old text; they have no identifier to fill them with.
    if (!visible) continue;
    const QString id = currentCloudIdentifiers_[k];
    v_.accountCheckboxes[k]->setText(Registry::getCloudAccountEmailWithAccountIdentifier(id));
    setQuietly(v_.accountCheckboxes[k], id == marked);
  }
  // With three accounts the rows are full and no more can be added.
  v_.addAccountButton->setVisible(currentCloudIdentifiers_.size() < 3);
}

void QXVaultsendController::cloudAccountCheckBoxAction(int index) {
  for (int k = 0; k < 3; ++k) setQuietly(v_.accountCheckboxes[k], k == index);
  // Rows beyond the known accounts have no identifier to store.
  if (index >= currentCloudIdentifiers_.size()) return;
  cloudConfigs_[currentConfigCloudName_] = currentCloudIdentifiers_[index];
  setAccountLine(currentConfigCloudName_, v_.accountCheckboxes[index]->text());
  // Choosing an account also chooses its cloud on the list page, which cloudAccountDone reads.
  cloudListCheckboxAction(int(kClouds.indexOf(currentConfigCloudName_)));
}

void QXVaultsendController::signOutAccountAction(int index) {
  if (index >= currentCloudIdentifiers_.size()) return;
  // Cloud and identifier are copied first, because the refresh below replaces
  // currentCloudIdentifiers_ and the index would then mean another account.
  const QString cloud = currentConfigCloudName_;
  const QString id = currentCloudIdentifiers_[index];
  auto account = QXCloudServiceAccount::create(cloud, Registry::getInstance().getCloudServiceWithCloudName(cloud, id));
  account->loginOrLogoutCloudService();
  showCloudDetailWithCloudName(cloud);
  // The choice is undone just when the account signed out was the chosen one; signing out of
  // another leaves it standing.
  if (cloudConfigs_.value(cloud) == id) {
    cloudConfigs_.remove(cloud);
    v_.emailLinkLabel->setText("Add account");
    const int i = int(kClouds.indexOf(cloud));
    setQuietly(v_.cloudListCheckboxes[i], false);
    v_.accountLabels[i]->setText("Add account");
    // With the identifier gone, stepTwoNext sends the user to the account list instead of on to
    // the options.
    if (emailLinkCloudName_ == cloud) emailLinkCloudIdentifier_.clear();
  }
}

void QXVaultsendController::cloudAccountDone() {
  bool valid = false;
  if (v_.cloudListCheckboxes[0]->isChecked()) {
    // Linkora has a single shared service, so it carries no identifier; its validity is the
    // sign-in state alone.
    emailLinkCloudIdentifier_.clear();
    emailLinkCloudName_ = "Linkora";
    v_.emailLinkLabel->setText(linkLine("Linkora", v_.accountLabels[0]->text()));
    valid = linkoraSignedIn();
  } else {
    // Looks for the ticked cloud. If no box is ticked, the name from before stays and is checked
    // like a fresh choice.
    for (const QString& cloud : {QString("Dropbox"), QString("OneDrive"), QString("Google Drive")}) {
      if (v_.cloudListCheckboxes[int(kClouds.indexOf(cloud))]->isChecked()) {
        emailLinkCloudName_ = cloud;
        break;
      }
    }
    // A cloud ticked without an account gives an empty identifier and fails the check below.
    emailLinkCloudIdentifier_ = cloudConfigs_.value(emailLinkCloudName_);
    v_.emailLinkLabel->setText(
        linkLine(emailLinkCloudName_, Registry::getCloudAccountEmailWithAccountIdentifier(emailLinkCloudIdentifier_)));
    valid = !emailLinkCloudIdentifier_.isEmpty();
  }
  if (!valid) {
    v_.cloudAccountAlertLabel->setText("Please add an account to share.");
    // Takes back the line written above, so emailLink again sees that no account is chosen. The
    // page stays open for another try.
    v_.emailLinkLabel->setText("Add account");
    return;
  }
  // A finished choice of account also selects sending by link, so the user need not tick it on
  // returning to step two.
  setQuietly(v_.emailLinkCheckbox, true);
  setQuietly(v_.emailAttachmentCheckbox, false);
  v_.cloudAccountNoticeView->hide();
  backBtnAction();
}

// The bubble is passed by reference to the member that holds it: the first call creates it on the
// step-two page, later ones show the same one. Frame and message count just at creation, so each
// message needs a member of its own.
void QXVaultsendController::showBubble(QXPromptView*& bubble, const QRect& frame, const QString& message) {
  QWidget* two = page(VaultsendPage::StepTwo);
  if (!bubble) {
    // Corner radius 5, a pointer 20 wide and 12 high, and text of 15 pixels.
    bubble = new QXPromptView(frame, 5, 20, 12, message, 15, two);
    bubble->hide();
  }
  bubble->raise();
  bubble->show();
  QPointer<QXPromptView> shown(bubble);
  QTimer::singleShot(3000, Qt::PreciseTimer, this, [shown] {
    if (shown) shown->hide();
  });
}

void QXVaultsendController::stepTwoNext() {
  if (v_.zipFileNameLabel->text().isEmpty()) {
    // The bubble's frame is given from the page's bottom edge (y up).
    const int h = page(VaultsendPage::StepTwo)->height();
    // On a page 400 high the top lies at 400 - 150 - 46 = 204 and the lower edge at 250, which is
    // 150 above the page's bottom.
    showBubble(fileNameEmptyPrompt_, QRect(180, h - 150 - 46, 200, 46), "Filename cannot be empty");
    return;
  }
  if (v_.emailLinkCheckbox->isChecked()) {
    // Checked again at this point because the account may have been signed out since it was
    // chosen.
    const bool ok = emailLinkCloudName_ == "Linkora" ? linkoraSignedIn() : !emailLinkCloudIdentifier_.isEmpty();
    if (!ok || emailLinkCloudName_.isEmpty()) return addCloudAccount();
  }
  // Must come before the push: it stores the page's size for the rows now shown, and setView reads
  // that size.
  layOutStepThree();
  pushView(VaultsendPage::StepThree);
}

// ---- password ----

void QXVaultsendController::ensurePassword() {
  // The first call makes the password and later ones keep it, so it does not change while the user
  // goes back and forth.
  if (!selectPassword_.isEmpty()) return;
  selectPassword_ = VaultsendPassword::randomString(8);
  v_.suggestPasswordLabel->setText(selectPassword_);
}

void QXVaultsendController::writePasswordLine() {
  // The hidden form has eight stars whatever the password's length.
  v_.passwordLabel->setText(showPassword_ ? "Password:" + selectPassword_ : QString("Password:********"));
}

void QXVaultsendController::encryptFileCheckboxAction() {
  // The password has to exist before the line that may show it is written.
  ensurePassword();
  writePasswordLine();
  const bool on = v_.encryptFileCheckbox->isChecked();
  v_.passwordVisibilityBtn->setVisible(on);
  v_.passwordCopyBtn->setVisible(on);
  v_.passwordLabel->setVisible(on);
}

void QXVaultsendController::encryptAction() {
  // Fills the suggestion's label, which the page shows and passwordViewBack reads back.
  ensurePassword();
  pushView(VaultsendPage::Encrypt);
}

void QXVaultsendController::changePasswordVisibility() {
  showPassword_ = !showPassword_;
  // The icon shows what the next click does: with the password visible, it is the one for hiding.
  setImage(v_.passwordVisibilityBtn, showPassword_ ? "icon_hide_password" : "icon_show_password");
  writePasswordLine();
}

void QXVaultsendController::copyCurrentPassword() {
  QApplication::clipboard()->setText(selectPassword_);
  const int h = page(VaultsendPage::StepTwo)->height();
  showBubble(passwordCopiedPrompt_, QRect(296, h - 100 - 56, 80, 56), "Copied");
}

// Locks the custom fields by making them read-only, so what was typed is still there if the user
// switches back. A leftover alert about them is hidden.
void QXVaultsendController::suggestPasswordCheckboxAction() {
  setQuietly(v_.suggestPasswordCheckbox, true);
  setQuietly(v_.customPasswordCheckbox, false);
  v_.suggestPasswordCopyBtn->setEnabled(true);
  v_.customPasswordCopyBtn->setEnabled(false);
  v_.customPasswordLabel->setReadOnly(true);
  v_.verificationPasswordLabel->setReadOnly(true);
  v_.customPasswordAlertLabel->hide();
  v_.suggestPasswordCopyNotice->hide();
  v_.customPasswordCopyNotice->hide();
}

void QXVaultsendController::customPasswordCheckboxAction() {
  setQuietly(v_.customPasswordCheckbox, true);
  setQuietly(v_.suggestPasswordCheckbox, false);
  v_.suggestPasswordCopyBtn->setEnabled(false);
  v_.customPasswordCopyBtn->setEnabled(true);
  // The reverse of suggestPasswordCheckboxAction: the fields open for typing and just their own
  // copy button works.
  v_.customPasswordLabel->setReadOnly(false);
  v_.verificationPasswordLabel->setReadOnly(false);
  v_.suggestPasswordCopyNotice->hide();
  v_.customPasswordCopyNotice->hide();
}

void QXVaultsendController::copySuggestPassword() {
  QApplication::clipboard()->setText(v_.suggestPasswordLabel->text());
  v_.suggestPasswordCopyNotice->show();
}

// Returns the text to show, or an empty string when the pair is usable. Emptiness is tested first,
// so two empty fields are not taken for a match.
static QString passwordProblem(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return "The password can not be empty.";
  if (a != b) return "The passwords do not match.";
  return {};
}

void QXVaultsendController::copyCustomPassword() {
  // Old messages go first, so an alert and a "copied" notice do not stand side by side.
  v_.customPasswordAlertLabel->hide();
  v_.customPasswordCopyNotice->hide();
  const QString problem = passwordProblem(v_.customPasswordLabel->text(), v_.verificationPasswordLabel->text());
  if (!problem.isEmpty()) {
    v_.customPasswordAlertLabel->setText(problem);
    v_.customPasswordAlertLabel->show();
    return;
  }
  QApplication::clipboard()->setText(v_.customPasswordLabel->text());
  v_.customPasswordCopyNotice->show();
}

// The page's choice takes effect here: typed text does not reach selectPassword_ until OK passes
// the check. A problem keeps the page open with the alert showing.
void QXVaultsendController::passwordViewBack() {
  if (v_.suggestPasswordCheckbox->isChecked()) {
    selectPassword_ = v_.suggestPasswordLabel->text();
  } else {
    const QString problem = passwordProblem(v_.customPasswordLabel->text(), v_.verificationPasswordLabel->text());
    if (!problem.isEmpty()) {
      v_.customPasswordAlertLabel->setText(problem);
      v_.customPasswordAlertLabel->show();
      return;
    }
    selectPassword_ = v_.customPasswordLabel->text();
  }
  // The masked line is the same for any password, so it needs rewriting just when the password is
  // visible.
  if (showPassword_) writePasswordLine();
  backBtnAction();
}

// ---- step three ----

QStringList QXVaultsendController::imageAndPdfFiles() const { return QXAddWatermarkOperation::imageAndPdfFilesInFiles(items_); }

void QXVaultsendController::layOutStepThree() {
  // Holds images and PDFs alone, so whatever is not a PDF counts as an image: five files with two
  // PDFs give optionRows(3, 2).
  const QStringList f = imageAndPdfFiles();
  int pdfs = 0;
  for (const QString& file : f)
    if (VaultsendText::groupOfFile(file) == "PDF") ++pdfs;
  const VaultsendLayout::OptionRows rows = VaultsendLayout::optionRows(int(f.size()) - pdfs, pdfs);
  v_.watermarkEnableView->setVisible(rows.watermark);
  v_.reducePhotoEnableView->setVisible(rows.photo);
  v_.convertPdfEnableView->setVisible(rows.convert);
  v_.combinePdfEnableView->setVisible(rows.combine);
  v_.convertTitleLabel->setVisible(rows.sectionTitle);
  v_.combineTop = rows.combineTop;
  // The combine row stands first when it is the only conversion.
  auto* layout = static_cast<QVBoxLayout*>(page(VaultsendPage::StepThree)->layout());
  // Taken out and put back on each visit, because the file list may have changed and with it the
  // row's place. The indexes 2 and 5 count the layout's items, so adding a row above means
  // adjusting them.
  layout->removeWidget(v_.combinePdfEnableView);
  layout->insertWidget(rows.combineTop == 0 ? 2 : 5, v_.combinePdfEnableView);
  // setView takes the window's size from here, which makes the page as high as its visible rows
  // need.
  v_.sizes[VaultsendPage::StepThree] = QSize(520, rows.pageHeight);
  // Deletion after some days is offered for a shared link, not for an attachment.
  v_.autoDeleteEnableView->setVisible(v_.emailLinkCheckbox->isChecked());
}

void QXVaultsendController::setupWatermarkDefaultSettings() {
  const QVariantMap d = UserDefaults::standard().dictionaryForKey("WatermarkSettingsKey");
  // Nothing stored leaves the initial values. Otherwise every field is taken from the dictionary,
  // and a missing key reads as 0, false or empty text.
  if (d.isEmpty()) return;
  placement_ = d.value("WatermarkPlacementKey").toInt();
  direction_ = d.value("WatermarkDirectionKey").toInt();
  transparency_ = d.value("WatermarkTransparencyKey").toDouble();
  v_.watermarkTextLabel->setText(d.value("WatermarkTextKey").toString());
  {
    // Without the blocker the slider's handler would write the rounded value back: 0.333 sets the
    // slider to 67, which would turn transparency_ into 0.33.
    const QSignalBlocker block(v_.transparencySlider);
    v_.transparencySlider->setValue(int(std::lround((1 - transparency_) * 100)));
  }
  v_.dateStampCheckbox->setChecked(d.value("WatermarkDateStampKey").toBool());
  v_.timeStampCheckbox->setChecked(d.value("WatermarkTimeStampKey").toBool());
}

void QXVaultsendController::showOptionSettings(VaultsendPage which) {
  using VaultsendText::Detail;
  // The detail lines are built from the current file list at each opening. Watermark and combine
  // count images and PDFs, the photo and convert pages just the images.
  const QStringList f = imageAndPdfFiles();
  QStringList images;
  for (const QString& file : f)
    if (!VaultsendText::isPdf(file)) images << file;
  switch (which) {
    case VaultsendPage::Watermark:
      // The default text goes into an empty field alone, so stored or typed text is kept.
      if (v_.watermarkTextLabel->text().isEmpty()) v_.watermarkTextLabel->setText("Confidential, do not copy");
      v_.watermarkDetailLabel->setText(VaultsendText::detailLine(Detail::Watermark, f));
      v_.watermarkSettingCheckbox->setChecked(addWatermark_);
      break;
    case VaultsendPage::ReducePhoto:
      v_.reducephotoDetailLabel->setText(VaultsendText::detailLine(Detail::Photos, images));
      v_.reducePhotoSettingCheckbox->setChecked(reducePhoto_);
      break;
    case VaultsendPage::ConvertPdf:
      v_.convertpdfDetailLabel->setText(VaultsendText::detailLine(Detail::Convert, images));
      v_.convertPdfSettingCheckbox->setChecked(convertPdf_);
      break;
    case VaultsendPage::CombinePdf:
      // A name the user has entered is kept; one is proposed just for an empty field.
      if (v_.combinePdfNameLabel->text().isEmpty()) v_.combinePdfNameLabel->setText(VaultsendText::combineName(f));
      v_.combinepdfDetailLabel->setText(VaultsendText::detailLine(Detail::Combine, f));
      break;
    case VaultsendPage::SaveCopy:
      configDefaultSaveCopyPath();
      break;
    // The remaining pages need no preparation and are simply shown.
    default:
      break;
  }
  pushView(which);
}

void QXVaultsendController::watermarkPlacementBtnAction(int index) {
  for (int i = 0; i < v_.placementButtons.size(); ++i)
    setImage(v_.placementButtons[i], i == index ? "watermark_placement_select" : QString());
  // The tags are the placement plus 3000: tag 3004 means placement 4.
  placement_ = v_.placementButtons[index]->property("tag").toInt() - 3000;
}

void QXVaultsendController::watermarkDirectionBtnAction(int index) {
  // Both %1 take the same index, so an unselected button 1 becomes watermark_direction_11,
  // matching the names the constructor uses.
  for (int i = 0; i < v_.directionButtons.size(); ++i)
    setImage(v_.directionButtons[i], i == index ? QString("watermark_direction_%1").arg(i)
                                                : QString("watermark_direction_%1%1").arg(i));
  // The tags are the direction plus 2000: tag 2001 means direction 1.
  direction_ = v_.directionButtons[index]->property("tag").toInt() - 2000;
}

void QXVaultsendController::resizeOptionSelect(int size) {
  // Compares tags instead of positions, so the order of the buttons does not matter.
  for (QCheckBox* b : v_.reduceOptionButtons) setQuietly(b, b->property("tag").toInt() == size);
  resizeOption_ = size;
}

void QXVaultsendController::combinePdfCheckboxAction(bool on) {
  // Reached from the row and from the settings page; both boxes are set quietly to the new state,
  // so it does not run a second time for the other one.
  combinePdf_ = on;
  if (combinePdf_ && v_.combinePdfNameLabel->text().isEmpty())
    v_.combinePdfNameLabel->setText(VaultsendText::combineName(imageAndPdfFiles()));
  setQuietly(v_.combinePdfEnableCheckbox, combinePdf_);
  setQuietly(v_.combinePdfSettingCheckbox, combinePdf_);
  v_.combinePdfNameLabel->setReadOnly(!combinePdf_);
  v_.deleteOriginAfterCombineCheckbox->setEnabled(combinePdf_);
  // Deleting the originals makes sense only with a combined file, and choices() reads this box
  // directly, so it must not stay ticked.
  if (!combinePdf_) v_.deleteOriginAfterCombineCheckbox->setChecked(false);
}

void QXVaultsendController::combinePdfBackAction() {
  // The name matters just while combining is on; otherwise the page can be left with an empty
  // field.
  if (combinePdf_) {
    const QString name = v_.combinePdfNameLabel->text();
    if (name.isEmpty()) {
      v_.combinePdfAlertLabel->setText("File name can not be empty.");
      return;
    }
    // The extension is added on leaving, not during typing, so the field does not change under the
    // user's hands.
    v_.combinePdfNameLabel->setText(VaultsendText::combineNameWithExtension(name));
  }
  backBtnAction();
}

void QXVaultsendController::configDefaultSaveCopyPath() {
  // A folder already known in this window wins, then the stored one, then the documents folder.
  // Calling it again changes nothing, which lets both the row and the settings page call it.
  if (saveCopyPath_.isEmpty()) {
    const QString stored = UserDefaults::standard().stringForKey("VaultsendLastSaveLocalPath");
    if (!stored.isEmpty()) {
      saveCopyPath_ = stored;
      // The stored folder is used once: from here on it lives in saveCopyPath_.
      UserDefaults::standard().removeObject("VaultsendLastSaveLocalPath");
    } else {
      saveCopyPath_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
  }
  v_.saveCopyPathLabel->setText(saveCopyPath_);
}

void QXVaultsendController::chooseSaveCopyPath() {
  v_.saveCopyAlertLabel->clear();
  PanelRequest r;
  r.kind = PanelRequest::Kind::ChooseFolder;
  r.prompt = "Choose";
  r.directory = saveCopyPath_;
  const PanelResult result = Panels::shared().runModal(r);
  // A cancelled panel keeps the folder chosen before.
  if (!result.accepted || result.paths.isEmpty()) return;
  saveCopyPath_ = result.paths[0];
  v_.saveCopyPathLabel->setText(saveCopyPath_);
}

void QXVaultsendController::saveCopyBackAction() {
  // An empty folder holds the page open just while saving a copy is on.
  if (saveCopy_ && saveCopyPath_.isEmpty()) {
    v_.saveCopyAlertLabel->setText("Please specify a location.");
    return;
  }
  backBtnAction();
}

void QXVaultsendController::autoDeleteCheckboxAction(bool on) {
  autoDelete_ = on;
  // Turning it on for the first time sets 30 days; a date already worked out is kept when the box
  // is turned off and on again.
  if (autoDelete_ && !expireDate_.isValid()) updateExpireDate(30);
  setQuietly(v_.autoDeleteEnableCheckbox, autoDelete_);
}

void QXVaultsendController::updateExpireDate(int days) {
  // Counted from the moment of the change, not from when the run starts.
  expireDate_ = VaultsendText::expiryDate(QDateTime::currentDateTime(), days);
  v_.autoDeleteEnableCheckbox->setText(VaultsendText::deleteAfterTitle(days));
}

void QXVaultsendController::expireDaysTyped(const QString& text) {
  const QString clamped = VaultsendText::clampedDays(text);
  // Written back just when clamping changed something, so the cursor stays put during normal
  // typing. setText sends no textEdited, so this does not call itself.
  if (clamped != text) v_.expireDateTextField->setText(clamped);
  v_.expireDateStepper->setValue(clamped.toInt());
  // Needed besides the stepper's own signal, which does not come when the value stays the same.
  // Reading the stepper keeps the days within its range.
  updateExpireDate(v_.expireDateStepper->value());
}

// ---- the run ----

VaultsendChoices QXVaultsendController::choices() const {
  // Gathers the wizard's state in one value for the run, partly from members and partly straight
  // from the widgets. Called at the start of a run, so a new option has to be added here to reach
  // it.
  VaultsendChoices c;
  c.files = items_;
  c.nameField = v_.zipFileNameLabel->text();
  c.nameChanged = nameChanged_;
  c.link = v_.emailLinkCheckbox->isChecked();
  c.cloudName = emailLinkCloudName_;
  // Linkora goes out without an identifier, even if one is left over from another cloud.
  c.accountIdentifier = emailLinkCloudName_ == "Linkora" ? QString() : emailLinkCloudIdentifier_;
  c.encrypt = v_.encryptFileCheckbox->isChecked();
  // Passed on whether or not encryption is on; c.encrypt tells the two cases apart. It is empty if
  // no password was ever made.
  c.password = selectPassword_;
  c.suggestedPassword = v_.suggestPasswordCheckbox->isChecked();
  c.addWatermark = addWatermark_;
  c.watermarkText = v_.watermarkTextLabel->text();
  c.dateStamp = v_.dateStampCheckbox->isChecked();
  c.timeStamp = v_.timeStampCheckbox->isChecked();
  c.placement = placement_;
  c.direction = direction_;
  c.transparency = transparency_;
  c.reducePhoto = reducePhoto_;
  c.resizeOption = resizeOption_;
  c.convertPdf = convertPdf_;
  c.combinePdf = combinePdf_;
  c.combineName = v_.combinePdfNameLabel->text();
  c.deleteCombinedOriginals = v_.deleteOriginAfterCombineCheckbox->isChecked();
  c.saveCopy = saveCopy_;
  c.saveCopyPath = saveCopyPath_;
  c.scheduleDeletion = v_.autoDeleteEnableCheckbox->isChecked();
  c.expireDate = expireDate_;
  return c;
}

void QXVaultsendController::startVaultsend() {
  // One run at a time: a second click while one is going does nothing.
  if (run_ && run_->isRunning()) return;
  setWindowTitle(QString());
  // Decided once per run and kept in showRate_, since the page shown, the end messages and
  // finish() must all agree on it.
  showRate_ = VaultsendRating::takeRatingIfDue(double(QDateTime::currentSecsSinceEpoch()));
  VaultsendPage which = VaultsendPage::Finish;
  if (showRate_) {
    which = VaultsendPage::Rate;
    // The progress handlers and end messages go through these three pointers, so they work on the
    // chosen page without knowing which it is.
    progressBar_ = v_.ratePageProgressBar;
    progressLabel_ = v_.ratePageProgressLabel;
    finishBtn_ = v_.rateFinishBtn;
    for (QToolButton* star : v_.starButtons) setImage(star, "icon_vaultsend_star");
    // 0 means no star chosen yet; rateBtnAction turns "Skip" into "Done" with the first one.
    lastRateStar_ = 0;
    v_.surveyOtherTextView->clear();
    finishBtn_->setText("Skip");
  } else {
    progressBar_ = v_.waitPageProgressBar;
    progressLabel_ = v_.waitPageProgressLabel;
    finishBtn_ = v_.waitFinishBtn;
    v_.finishImageView->setPixmap(vaultsendIcon("icon_vaultsend_wait").pixmap(72, 72));
    v_.finishImageView->setProperty("image", "icon_vaultsend_wait");
    v_.finishLabel->setText("One moment please...");
    finishBtn_->setText("Finish");
  }
  QWidget* p = page(which);
  // The page's labels are found through its dynamic properties; just the rating page is dressed
  // here, as the waiting page was set up above.
  if (auto* image = qobject_cast<QLabel*>(p->property("imageLabel").value<QObject*>()); image && showRate_) {
    image->setPixmap(vaultsendIcon("icon_vaultsend_wait").pixmap(72, 72));
    image->setProperty("image", "icon_vaultsend_wait");
    qobject_cast<QLabel*>(p->property("titleLabel").value<QObject*>())->setText("One moment please...");
  }
  progressLabel_->setText("Zipping and Sharing file...");
  progressBar_->setValue(0);
  progressBar_->show();
  // Opened again by the completion or the error message, so the page cannot be left by this button
  // during the run.
  finishBtn_->setEnabled(false);
  // setView rather than pushView, so the running page is not put on the stack.
  setView(which);
  v_.shareButton->setEnabled(false);
  // The guard at the top ensures this one has ended. Deleting it later lets any call still on its
  // way through it return first.
  if (run_) run_->deleteLater();
  run_ = new VaultsendRun(choices(), host_.newDocument, this);
  // All connections are made before start(), or an early signal would be lost.
  connect(run_, &VaultsendRun::progressChanged, this, [this](int percent) {
    if (progressBar_) progressBar_->setValue(percent);
  });
  connect(run_, &VaultsendRun::statusChanged, this, [this](const QString& text) {
    if (progressLabel_) progressLabel_->setText(text);
  });
  connect(run_, &VaultsendRun::finished, this, [this](const VaultsendOutcome& outcome) {
    // Freed on success and failure alike; otherwise one failed run would block the next try.
    v_.shareButton->setEnabled(true);
    if (outcome.succeeded)
      showCompleteMessage(outcome);
    else
      showErrorMessage(outcome);
  });
  run_->start();
}

// Gives an end page its picture and title. A page without one of the labels keeps the rest
// working, as each is tested on its own.
static void dressEnd(QWidget* p, const QString& image, const QString& title) {
  if (auto* l = qobject_cast<QLabel*>(p->property("imageLabel").value<QObject*>())) {
    l->setPixmap(vaultsendIcon(image).pixmap(72, 72));
    l->setProperty("image", image);
  }
  if (auto* t = qobject_cast<QLabel*>(p->property("titleLabel").value<QObject*>())) t->setText(title);
}

void QXVaultsendController::showCompleteMessage(const VaultsendOutcome& outcome) {
  // showRate_ still has the value from the start of the run, so this is the page the user is
  // looking at.
  dressEnd(page(showRate_ ? VaultsendPage::Rate : VaultsendPage::Finish), "icon_vaultsend_finish", "You're all set.");
  progressBar_->hide();
  QString line = VaultsendText::sharedSizeLine(outcome.compressed, outcome.uncompressed);
  // A copy that could not be saved does not make the run a failure; it is added as a line below
  // the sizes.
  if (!outcome.copyNotSavedIn.isEmpty())
    line += "\n" + QString("The copy could not be saved in \u201C%1\u201D.").arg(outcome.copyNotSavedIn);
  // So the user never believes the files went marked or reduced when a step left them as they were.
  for (const QString& step : outcome.stepFailures) line += "\n" + step;
  progressLabel_->setText(line);
  finishBtn_->setEnabled(true);
}

void QXVaultsendController::showErrorMessage(const VaultsendOutcome& outcome) {
  dressEnd(page(showRate_ ? VaultsendPage::Rate : VaultsendPage::Finish), "icon_vaultsend_fail", "Something went wrong.");
  progressBar_->hide();
  // The reason follows on its own line when there is one. Failed steps are listed after it, as on
  // success.
  QString line = outcome.failure.isEmpty() ? QString("Failed to share.") : "Failed to share.\n" + outcome.failure;
  for (const QString& step : outcome.stepFailures) line += "\n" + step;
  progressLabel_->setText(line);
  finishBtn_->setEnabled(true);
}

void QXVaultsendController::rateBtnAction(int tag) {
  for (QToolButton* star : v_.starButtons)
    setImage(star, star->property("tag").toInt() <= tag ? "icon_vaultsend_star_select" : "icon_vaultsend_star");
  // Tags count from 0 and the rating from 1: a click on tag 2 lights three stars and stores 3.
  lastRateStar_ = tag + 1;
  if (finishBtn_) finishBtn_->setText("Done");
}

void QXVaultsendController::finish(QObject* sender) {
  // One to three stars lead to the survey before the wizard resets. Skipping it or arriving from
  // the thanks page goes past this, or the survey would come up again. Two stars go: Done, survey,
  // submit, thanks, then finish(nullptr) resets.
  if (showRate_ && lastRateStar_ >= 1 && lastRateStar_ <= 3 && sender != v_.skipSurveyBtn &&
      pages_.current() != VaultsendPage::Thanks) {
    for (QCheckBox* b : v_.surveyButtons) setQuietly(b, false);
    // Brings back the list of choices in case an earlier survey was left on its text view.
    surveyBack();
    v_.surveySubmitBtn->setEnabled(false);
    privacyClicked_ = false;
    setView(VaultsendPage::Survey);
    return;
  }
  // A run still going is told to stop, since the files it was started for are about to leave the
  // list.
  if (run_ && run_->isRunning()) run_->cancel();
  v_.listContentView->hide();
  v_.initialView->show();
  v_.zipFileNameLabel->clear();
  nameChanged_ = false;
  // Emptied before updateFileSize, which clears the size label just for an empty list.
  items_.clear();
  v_.fileTable->setRowCount(0);
  updateFileSize();
  setView(VaultsendPage::StepOne);
  // After the first page is shown the stack starts over, so Back cannot lead into the finished
  // round.
  pages_.reset();
  VaultsendRating::recordUse(double(QDateTime::currentSecsSinceEpoch()));
  // Sent while showRate_ still tells whether stars were offered; a rating page left without a star
  // reports 0.
  if (showRate_) VaultsendRating::trackRating(lastRateStar_);
  showRate_ = false;
}

void QXVaultsendController::surveyOptionAction(int index) {
  for (int i = 0; i < v_.surveyButtons.size(); ++i) setQuietly(v_.surveyButtons[i], i == index);
  v_.surveySubmitBtn->setEnabled(true);
  // Choice 3 is the free text: the text view takes the place of the list, and its Back button that
  // of Skip.
  const bool other = index == 3;
  v_.surveyOtherDetailView->setVisible(other);
  v_.surveyOtherDetailBackBtn->setVisible(other);
  v_.skipSurveyBtn->setVisible(!other);
  v_.surveyOptionsView->setVisible(!other);
  // Overrides the line above: the free text can be sent once something is written, and text kept
  // from before counts.
  if (other) v_.surveySubmitBtn->setEnabled(!v_.surveyOtherTextView->toPlainText().isEmpty());
}

// Returns from the text view to the choices without clearing the text or the ticked box.
void QXVaultsendController::surveyBack() {
  v_.surveyOtherDetailView->hide();
  v_.surveyOtherDetailBackBtn->hide();
  v_.skipSurveyBtn->show();
  v_.surveyOptionsView->show();
}

void QXVaultsendController::surveySubmitAction() {
  QString answer;
  // The boxes exclude each other, so the first ticked one is the answer.
  for (int i : {0, 1, 2, 3, 4})
    if (v_.surveyButtons[i]->isChecked()) {
      answer = VaultsendRating::surveyAnswer(i);
      break;
    }
  // The text goes along just with choice 3; text typed before switching to another choice is not
  // sent.
  VaultsendRating::trackFeedback(answer, privacyClicked_, v_.surveyButtons[3]->isChecked() ? v_.surveyOtherTextView->toPlainText() : QString());
  setView(VaultsendPage::Thanks);
  QPointer<QXVaultsendController> self(this);
  QTimer::singleShot(3000, Qt::PreciseTimer, this, [self] {
    // The thanks page closes itself after three seconds, unless the wizard has gone or moved to
    // another page by then.
    if (self && self->pages_.current() == VaultsendPage::Thanks) self->finish(nullptr);
  });
}

void QXVaultsendController::skipSurvey() {
  VaultsendRating::trackFeedback("skip", privacyClicked_, QString());
  // Passing the skip button is what keeps finish() from opening the survey again.
  finish(v_.skipSurveyBtn);
}

void QXVaultsendController::privacyPolicyBtnAction() {
  // Remembered so that the feedback, sent or skipped, can report it; finish() clears it before
  // each survey.
  privacyClicked_ = true;
  Workspace::openUrl(QUrl(privacyPolicyAddress()));
}

// ---- closing ----

void QXVaultsendController::closeEvent(QCloseEvent* event) {
  // Asks just while files are listed; an empty wizard closes without a question.
  if (!items_.isEmpty()) {
    const int answer = Prompter::shared().runAlert(
        {"Your progress will not be saved. Close Vaultsend?", {}, {"OK", "Cancel"}, AlertRequest::Style::Warning});
    // Ignoring the event keeps the window open, with nothing cancelled or tracked yet.
    if (answer != kAlertFirstButton) return event->ignore();
    // Closing instead of answering still counts: no star is reported as 0, and an open survey as
    // skipped, matching what finish() and skipSurvey() send.
    if (pages_.current() == VaultsendPage::Rate && lastRateStar_ == 0) VaultsendRating::trackRating(0);
    if (pages_.current() == VaultsendPage::Survey) VaultsendRating::trackFeedback("skip", privacyClicked_, QString());
  }
  // Comes after the question, so choosing Cancel there leaves a run going.
  if (run_) run_->cancel();
  event->accept();
  // The host is told last, once the closing is certain; the callback is optional.
  if (host_.windowClosed) host_.windowClosed();
}

}  // namespace quova

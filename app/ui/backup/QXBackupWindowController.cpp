// The wizard's pages and its navigation, checks, closing and Finish. Small windows run through the
// prompter; a sheet that must stay open after a refused entry is run again.
#include "ui/backup/QXBackupWindowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/shell/PanelFolders.h"
#include "base/shell/TemporaryFolders.h"
#include "base/shell/TextUtilities.h"
#include "core/backup/BackupJobFile.h"
#include "core/backup/BackupJobPaths.h"
#include "core/backup/BackupReviewText.h"
#include "core/backup/BackupWizardHost.h"
#include "platform/Clock.h"
#include "platform/Panels.h"
#include "platform/Prompter.h"
#include "platform/Scheduler.h"
#include "platform/TouchBar.h"
#include "platform/UserDefaults.h"
#include "ui/backup/BackupCloudMenus.h"
#include "ui/backup/BackupReviewView.h"
#include "ui/backup/BackupScheduleWindow.h"
#include "ui/backup/BackupSubfolderWindow.h"
#include "ui/backup/BackupWatermarkWindow.h"
#include "ui/backup/QXBackupFilterWindowController.h"
#include "ui/preferences/WatermarkPage.h"

namespace quova {
namespace {

// Runs a six-page job wizard around one BackupWizardState: handlers write the user's choices into
// the state, and showState() writes the state back to the widgets. The review is composed from
// that state, the sample name and the first filter of the filter window. Next, Back and the side
// bar go through checkSettings(), which can hold the user on the current page. Cloud picks come
// back through callbacks, which test that the window still exists before touching it. Finish
// settles the schedule's key, writes the job file and closes the window, and only then registers
// the schedule and, if asked, starts the job.
const QString kTitle = QStringLiteral("Quova Job");

// Callers store the chosen index itself in state_, so the order of the items is part of the job's
// meaning. The third format, for example, is index 2, the value showState() tests to disable
// encryption.
QComboBox* combo(const QString& name, const QStringList& items, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  return c;
}

QCheckBox* check(const QString& name, const QString& title, QWidget* parent) {
  auto* c = new QCheckBox(title, parent);
  c->setObjectName(name);
  return c;
}

}  // namespace

QXBackupWindowController::QXBackupWindowController(BackupWizardHost* host, QWidget* parent)
    : QDialog(parent), host_(host) {
  // The state is set before build(), which ends in showPage(0) and composes the first review from
  // it.
  state_ = BackupWizardState::newJob(Clock::shared().now());
  build();
  applyWatermarkDefaults();
  // A new job has no items yet. Adding some enables Finish, and removing the last one disables it
  // again.
  finish_->setEnabled(false);
  showState();
}

QXBackupWindowController::QXBackupWindowController(BackupWizardHost* host, const QString& jobPath, QWidget* parent)
    : QDialog(parent), host_(host) {
  const BackupJobReadResult read = BackupJobFile::read(jobPath);
  isInvalid_ = read.isInvalid;
  // The window is built even for an invalid file, so its widget pointers are set whatever the read
  // gave. In that case the constructor stops after the title: the state keeps its default values
  // and nothing from the file is shown.
  build();
  setWindowTitle("Edit Quova Job");
  if (isInvalid_) return;
  state_ = BackupWizardState::fromJob(read.settings, jobPath, Clock::shared().now());
  // The job's include and exclude arrays become the only filter in the window. The review and
  // saveJob() read that first filter from the window's model and not from state_.
  filter_->updateFromBackupFile({BackupFilter{read.settings.includeArray, read.settings.excludeArray}});
  if (!state_.needWatermark) {
    // The defaults, but the job's own font.
    const QString name = state_.fontName, size = state_.fontSize, colour = state_.fontColor;
    applyWatermarkDefaults();
    state_.fontName = name;
    state_.fontSize = size;
    state_.fontColor = colour;
  }
  finish_->setEnabled(true);
  showState();
}

QXBackupWindowController::~QXBackupWindowController() = default;

// A replacement, when one is set, is used at each call. Otherwise the picker is made on first use
// and kept as a member, so it is still there when its answer arrives after show() has returned.
JobCloudPicker& QXBackupWindowController::cloudPicker() {
  if (JobCloudPicker* replacement = JobCloudPicker::replacement()) return *replacement;
  if (!picker_) picker_ = std::make_unique<PickerWindowJobCloudPicker>();
  return *picker_;
}

QWidget* QXBackupWindowController::page(int index) const { return pages_->widget(index); }

// Creates the widgets and connects them before any state is shown, because showState() and
// showPage() use the pointers untested. Pages are added in side bar order, so a page's index in
// pages_, its place in sideBar_ and currentIndex_ are the same number.
void QXBackupWindowController::build() {
  setObjectName("QXBackupWindowController");
  setWindowTitle("Create Quova Job");
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  outer->addLayout(body);

  auto* side = new QVBoxLayout;
  const QStringList titles{"Items", "Zip Folder", "Options", "Zip Name", "Photos", "Schedule"};
  // The tag is 1000 plus the page index, and sideBarButtonClicked() takes the 1000 off again:
  // Photos is page 4 and has tag 1004.
  for (int i = 0; i < 6; ++i) {
    auto* b = new QPushButton(titles[i], this);
    b->setObjectName(QString("sideBarButton%1").arg(1000 + i));
    b->setCheckable(true);
    // a step is chosen however its button changes (a click, a key, an assistive tool's toggle, which
    // sends no click); showPage() marks the step quietly
    connect(b, &QPushButton::toggled, this, [this, i] { sideBarButtonClicked(1000 + i); });
    sideBar_ << b;
    side->addWidget(b);
  }
  side->addStretch();
  body->addLayout(side);

  pages_ = new QStackedWidget(this);
  body->addWidget(pages_, 1);
  review_ = new BackupReviewView(this);
  review_->setObjectName("reviewTextView");
  review_->setAccessibleName("Review");
  review_->setMinimumWidth(260);
  body->addWidget(review_);

  // 1: items.
  auto* items = new QWidget(pages_);
  items->setObjectName("stepOneView");
  auto* itemsLayout = new QVBoxLayout(items);
  items_ = new QTableWidget(0, 2, items);
  items_->setObjectName("itemsTable");
  items_->setAccessibleName("Items");
  items_->setHorizontalHeaderLabels({"Items", "Actions"});
  items_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  items_->setSelectionBehavior(QAbstractItemView::SelectRows);
  items_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  itemsLayout->addWidget(items_);
  auto* itemButtons = new QHBoxLayout;
  auto* add = new QToolButton(items);
  add->setObjectName("addFromPopUp");
  add->setText("Add items...");
  add->setPopupMode(QToolButton::InstantPopup);
  addMenu_ = new QMenu(add);
  // The menu gets two callbacks: one receives a directory for a local panel to open at, the other
  // a service name and an identifier for the cloud picker. The zip and log menus below follow the
  // same pattern.
  BackupCloudMenus::keepFilledWithLocal(
      addMenu_, [this](const QString& directory) { addItemsFromLocal(directory); },
      [this](const QString& cloud, const QString& id) { addItemsFromCloud(cloud, id); });
  add->setMenu(addMenu_);
  auto* remove = new QPushButton("Remove items", items);
  remove->setObjectName("removeItemsButton");
  connect(remove, &QPushButton::clicked, this, &QXBackupWindowController::removeItems);
  auto* filterButton = new QPushButton("Filter...", items);
  filterButton->setObjectName("filterButton");
  connect(filterButton, &QPushButton::clicked, this, &QXBackupWindowController::filterSettingAction);
  itemButtons->addWidget(add);
  itemButtons->addWidget(remove);
  itemButtons->addStretch();
  itemButtons->addWidget(filterButton);
  itemsLayout->addLayout(itemButtons);
  pages_->addWidget(items);

  // 2: the zip's folder.
  auto* folder = new QWidget(pages_);
  folder->setObjectName("stepTwoView");
  auto* folderForm = new QFormLayout(folder);
  zipPathField_ = new QLineEdit(folder);
  zipPathField_->setObjectName("zipPathTextField");
  // The folder is picked and not typed, because a pick also sets the service name, identifier and
  // location text that belong to the path. Typing would change the path alone.
  zipPathField_->setReadOnly(true);
  auto* browse = new QToolButton(folder);
  browse->setObjectName("saveZipPopup");
  browse->setText("Browse...");
  browse->setPopupMode(QToolButton::InstantPopup);
  zipMenu_ = new QMenu(browse);
  BackupCloudMenus::keepFilledWithLocal(
      zipMenu_, [this](const QString& directory) { saveZipToLocal(directory); },
      [this](const QString& cloud, const QString& id) { saveZipToCloud(cloud, id); });
  browse->setMenu(zipMenu_);
  location_ = new QLabel("Location: This mac or local network.", folder);
  location_->setTextFormat(Qt::PlainText);
  location_->setObjectName("zipLocationLabel");
  folderForm->addRow("Zip folder:", zipPathField_);
  folderForm->addRow(QString(), browse);
  folderForm->addRow(QString(), location_);
  pages_->addWidget(folder);

  // 3: job type, encryption and format.
  auto* options = new QWidget(pages_);
  options->setObjectName("stepThreeView");
  auto* optionsForm = new QFormLayout(options);
  jobType_ = combo("jobTypePopup", {"Normal", "Update", "Freshen"}, options);
  jobTypeText_ = new QLabel(options);
  jobTypeText_->setTextFormat(Qt::PlainText);
  jobTypeText_->setObjectName("jobTypeDescription");
  jobTypeText_->setWordWrap(true);
  encryption_ = combo("encryptionPopup", {"None", "Save with job", "Ask when job runs"}, options);
  passwordButton_ = new QPushButton("Password...", options);
  passwordButton_->setObjectName("passwordButton");
  format_ = combo("formatPopup", {"Zip", "Zipx", "LHA"}, options);
  hideProgress_ = check("hideProgressCheckBox", "Hide the progress window", options);
  optionsForm->addRow("Job type:", jobType_);
  optionsForm->addRow(QString(), jobTypeText_);
  optionsForm->addRow("Encryption:", encryption_);
  optionsForm->addRow(QString(), passwordButton_);
  optionsForm->addRow("Format:", format_);
  optionsForm->addRow(QString(), hideProgress_);
  pages_->addWidget(options);
  // QComboBox emits activated only for a choice made by the user. showState() can therefore set
  // the index without running this handler, and must set the description text itself.
  connect(jobType_, &QComboBox::activated, this, [this](int i) {
    state_.jobType = i;
    jobTypeText_->setText(BackupWizardState::jobTypeText(i));
  });
  connect(encryption_, &QComboBox::activated, this, [this](int i) {
    state_.encryptionMode = i;
    // Only index 1, "Save with job", needs a stored password. Indexes 0 and 2 hide the password
    // button, and checkSettings() then asks for none.
    state_.savePassword = i == 1;
    passwordButton_->setVisible(state_.savePassword);
    // The second button, "Don't show again", is reported as kAlertFirstButton + 1 and stores 1,
    // which skips the alert from then on. OK stores nothing, so the alert appears again the next
    // time this mode is chosen.
    if (state_.savePassword && UserDefaults::standard().integerForKey("kBackupHidePasswordAlert") == 0) {
      Prompter::shared().runAlert({"Quova Caution",
                                   "The password will be kept in your keyring and used by every run of this job. "
                                   "Anyone who can run jobs as you can make archives with it.",
                                   {"OK", "Don't show again"}, AlertRequest::Style::Warning}) == kAlertFirstButton + 1
          ? UserDefaults::standard().setInteger("kBackupHidePasswordAlert", 1)
          : void();
    }
  });
  connect(passwordButton_, &QPushButton::clicked, this, [this] {
    // With the wizard as its delegate, the sheet delivers a confirmed password through
    // encryptWithPassword() and then clears itself, so nothing has to be read from it after
    // runDialog() returns.
    password_->setDelegate(this);
    Prompter::shared().runDialog(password_);
  });
  connect(format_, &QComboBox::activated, this, [this](int i) {
    // The whole state is shown again because the format reaches beyond its own popup: index 2
    // disables the encryption popup and hides the password button.
    state_.setCompressionFormat(i);
    showState();
  });
  // The box says "hide" while the state holds "show", so the value is inverted here and again in
  // showState().
  connect(hideProgress_, &QCheckBox::toggled, this, [this](bool on) { state_.showProgress = !on; });

  // 4: the zip's name.
  auto* name = new QWidget(pages_);
  name->setObjectName("stepFourView");
  auto* nameForm = new QFormLayout(name);
  zipName_ = new QLineEdit(name);
  zipName_->setObjectName("zipNameTextField");
  append_ = combo("zipNameAppendPopup",
                  {"Nothing", "yy-MM-dd", "yyyy-MM-dd", "hh-mm-ss", "yyyy-MM-dd-hh-mm-ss", "Weekday", "Day of month"}, name);
  // The sub-folder box and popup belong to a window of their own, but the wizard connects to them
  // directly. Each change reaches state_ while that window is still open, which is why
  // subFolderOptionClicked() reads no result from it.
  subfolderWindow_ = new BackupSubfolderWindow(this);
  subfolderBox_ = subfolderWindow_->checkBox();
  subfolder_ = subfolderWindow_->popup();
  auto* subfolderButton = new QPushButton("Sub-folder...", name);
  subfolderButton->setObjectName("subFolderOptionButton");
  connect(subfolderButton, &QPushButton::clicked, this, &QXBackupWindowController::subFolderOptionClicked);
  sample_ = new QLabel(name);
  // The sample contains the name the user typed. Left to itself QLabel would render text that
  // looks like HTML, so a name such as <b>x</b> would lose its tags on screen.
  sample_->setTextFormat(Qt::PlainText);
  sample_->setObjectName("sampleZipNameTextField");
  sample_->setWordWrap(true);
  nameForm->addRow("Zip name:", zipName_);
  nameForm->addRow("Append:", append_);
  nameForm->addRow("Sub-folder:", subfolderButton);
  nameForm->addRow("Sample:", sample_);
  pages_->addWidget(name);
  connect(zipName_, &QLineEdit::textEdited, this, [this](const QString& t) {
    state_.setTypedZipName(t);
    updateSample();
  });
  connect(append_, &QComboBox::activated, this, [this](int i) {
    state_.setZipAppendOption(i, Clock::shared().now());
    updateSample();
  });
  connect(subfolderBox_, &QCheckBox::toggled, this, [this](bool on) {
    state_.needSubfolder = on;
    subfolder_->setEnabled(on);
    updateSample();
  });
  connect(subfolder_, &QComboBox::activated, this, [this](int i) {
    state_.setSubfolderOption(i, Clock::shared().now());
    updateSample();
  });

  // 5: photo steps.
  auto* photos = new QWidget(pages_);
  photos->setObjectName("stepFiveView");
  auto* photosForm = new QFormLayout(photos);
  resize_ = check("needResizeCheckBox", "Reduce photos", photos);
  resizeSize_ = combo("resizeSizePopup", {"Small", "Medium", "Large", "Extra large"}, photos);
  convert_ = check("needConvertCheckBox", "Convert photos", photos);
  convertFormat_ = combo("convertFormatPopup", {"BMP", "GIF", "JPEG", "PNG", "TIFF", "PDF"}, photos);
  watermark_ = check("needWatermarkCheckBox", "Add a watermark", photos);
  auto* watermarkButton = new QPushButton("Settings...", photos);
  watermarkButton->setObjectName("watermarkButton");
  connect(watermarkButton, &QPushButton::clicked, this, &QXBackupWindowController::watermarkClicked);
  photosForm->addRow(resize_, resizeSize_);
  photosForm->addRow(convert_, convertFormat_);
  photosForm->addRow(watermark_, watermarkButton);
  pages_->addWidget(photos);
  connect(resize_, &QCheckBox::toggled, this, [this](bool on) { state_.needResize = on; });
  connect(resizeSize_, &QComboBox::activated, this, [this](int i) { state_.resizeOption = i; });
  connect(convert_, &QCheckBox::toggled, this, [this](bool on) { state_.needConvert = on; });
  connect(convertFormat_, &QComboBox::activated, this, [this](int i) { state_.convertOption = i; });
  // Turning the watermark off puts the defaults back into the state, so turning it on again starts
  // from them and not from the settings made before.
  connect(watermark_, &QCheckBox::toggled, this, [this](bool on) {
    state_.needWatermark = on;
    if (!on) applyWatermarkDefaults();
  });

  // 6: schedule, log, e-mail and the run.
  auto* last = new QWidget(pages_);
  last->setObjectName("stepSixView");
  auto* lastForm = new QFormLayout(last);
  auto* scheduleButton = new QPushButton("Schedule...", last);
  scheduleButton->setObjectName("scheduleButton");
  connect(scheduleButton, &QPushButton::clicked, this, &QXBackupWindowController::showScheduleOptions);
  scheduleLine_ = new QLabel(last);
  scheduleLine_->setTextFormat(Qt::PlainText);
  scheduleLine_->setObjectName("currentlyScheduleInfoTextField");
  log_ = check("logCheckButton", "Write a job log", last);
  logPlace_ = combo("logPlacePopup", {"Beside the job file", "Beside the zip file", "In a folder"}, last);
  logFolder_ = new QToolButton(last);
  logFolder_->setObjectName("saveLogPopup");
  logFolder_->setText("Browse...");
  logFolder_->setPopupMode(QToolButton::InstantPopup);
  logMenu_ = new QMenu(logFolder_);
  BackupCloudMenus::keepFilledWithLocal(
      logMenu_, [this](const QString& directory) { saveLogToLocal(directory); },
      [this](const QString& cloud, const QString& id) { saveLogToCloud(cloud, id); });
  logFolder_->setMenu(logMenu_);
  logFolderText_ = new QLabel(last);
  logFolderText_->setTextFormat(Qt::PlainText);
  logFolderText_->setObjectName("logFolderTextField");
  summaryLog_ = check("summaryLogButton", "Summary only", last);
  appendLog_ = check("appendLogButton", "Append to an existing log", last);
  auto* email = new QPushButton("E-mail...", last);
  email->setObjectName("emailButton");
  connect(email, &QPushButton::clicked, this, &QXBackupWindowController::emailAction);
  emailStatus_ = new QLabel("Currently: not enabled", last);
  emailStatus_->setTextFormat(Qt::PlainText);
  emailStatus_->setObjectName("emailStatusTextField");
  runAfter_ = check("runAfterFinishCheckBox", "Run the job when the wizard has saved it", last);
  saveCopyButton_ = new QPushButton("Save a copy...", last);
  saveCopyButton_->setObjectName("saveCopyToPopupButton");
  connect(saveCopyButton_, &QPushButton::clicked, this, &QXBackupWindowController::showSaveToCloudWindow);
  saveCopyLine_ = new QLabel("Currently: not enabled", last);
  saveCopyLine_->setTextFormat(Qt::PlainText);
  saveCopyLine_->setObjectName("currentlySaveToCloudInfo");
  lastForm->addRow(scheduleButton, scheduleLine_);
  lastForm->addRow(saveCopyButton_, saveCopyLine_);
  lastForm->addRow(log_, logPlace_);
  lastForm->addRow(logFolder_, logFolderText_);
  lastForm->addRow(QString(), summaryLog_);
  lastForm->addRow(QString(), appendLog_);
  lastForm->addRow(email, emailStatus_);
  lastForm->addRow(runAfter_);
  pages_->addWidget(last);
  // The place popup and the summary box depend on this switch alone. The folder button and the
  // append box also depend on where the log goes, so showLogPlace() sets those.
  connect(log_, &QCheckBox::toggled, this, [this](bool on) {
    state_.needLogging = on;
    logPlace_->setEnabled(on);
    summaryLog_->setEnabled(on);
    showLogPlace();
    updateReviewTextView();
  });
  connect(logPlace_, &QComboBox::activated, this, [this](int i) {
    // saveLogToLocal() sets type 2 itself when a folder is chosen. If it is cancelled with type 1
    // in force, 1 is put back and showLogPlace() returns the popup to "Beside the zip file". With
    // a folder already known, no panel opens.
    const int before = state_.logType;
    state_.logType = i;
    // A folder log needs its folder: choosing none keeps the log where it was.
    if (i == 2 && state_.logPath.isEmpty() && !saveLogToLocal()) state_.logType = before;
    showLogPlace();
    updateReviewTextView();
  });
  connect(summaryLog_, &QCheckBox::toggled, this, [this](bool on) { state_.useSummaryLog = on; updateReviewTextView(); });
  connect(appendLog_, &QCheckBox::toggled, this, [this](bool on) { state_.appendLog = on; updateReviewTextView(); });
  connect(runAfter_, &QCheckBox::toggled, this, [this](bool on) { state_.runAfterFinish = on; });

  auto* buttons = new QHBoxLayout;
  back_ = new QPushButton("< Back", this);
  back_->setObjectName("backButton");
  next_ = new QPushButton("Next >", this);
  next_->setObjectName("nextButton");
  finish_ = new QPushButton("Finish", this);
  finish_->setObjectName("finishButton");
  // In a QDialog, push buttons can be picked by the Enter key as auto-default buttons. These three
  // are taken out of that, so Enter in the zip name field does not use them to turn the page or
  // finish.
  back_->setAutoDefault(false);
  next_->setAutoDefault(false);
  finish_->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(back_);
  buttons->addWidget(next_);
  buttons->addWidget(finish_);
  outer->addLayout(buttons);
  connect(back_, &QPushButton::clicked, this, &QXBackupWindowController::backClicked);
  connect(next_, &QPushButton::clicked, this, &QXBackupWindowController::nextClicked);
  connect(finish_, &QPushButton::clicked, this, &QXBackupWindowController::finishClicked);

  // These windows are children of the wizard and are deleted with it. The filter window must exist
  // before showPage(0) below, which refreshes the review and reads filter_->model().
  filter_ = new QXBackupFilterWindowController(this);
  password_ = new QXBackupPasswordWindowController(QString(), this);
  password_->setDelegate(this);
  schedule_ = new BackupScheduleWindow(this);
  watermarkWindow_ = new BackupWatermarkWindow(this);
  saveToCloud_ = new BackupSaveToCloudWindow(this);
  resize(900, 520);
  showPage(0);
}

// Writes the state into the widgets. A check box that changes here does emit toggled, and its
// handler then stores the value that was just read from the state. The popups and the name field
// are connected to signals that only the user's actions emit.
void QXBackupWindowController::showState() {
  reloadItems();
  // iCloud Drive is reached as a local folder, so its zipPath is the real place. For another
  // service zipPath is only the folder where the zip is made, and the cloud path is shown. The
  // field must be filled before updateSample() at the end, because sampleName() reads it.
  zipPathField_->setText(state_.saveZipCloudName.isEmpty() || state_.saveZipCloudName == "iCloud" ? state_.zipPath
                                                                                                   : state_.zipCloudPath);
  if (!state_.saveZipCloudName.isEmpty())
    location_->setText("Location: " + JobCloudPicker::serviceLabel(state_.saveZipCloudName, state_.saveZipCloudIdentifier));
  jobType_->setCurrentIndex(state_.jobType);
  jobTypeText_->setText(BackupWizardState::jobTypeText(state_.jobType));
  encryption_->setCurrentIndex(state_.encryptionMode);
  encryption_->setEnabled(state_.compressionFormat != 2);
  passwordButton_->setVisible(state_.encryptionMode == 1 && state_.compressionFormat != 2);
  format_->setCurrentIndex(state_.compressionFormat);
  hideProgress_->setChecked(!state_.showProgress);
  zipName_->setText(state_.zipName);
  append_->setCurrentIndex(state_.zipAppendOption);
  subfolderBox_->setChecked(state_.needSubfolder);
  subfolder_->setCurrentIndex(state_.subfolderOption);
  subfolder_->setEnabled(state_.needSubfolder);
  resize_->setChecked(state_.needResize);
  resizeSize_->setCurrentIndex(state_.resizeOption);
  convert_->setChecked(state_.needConvert);
  convertFormat_->setCurrentIndex(state_.convertOption);
  watermark_->setChecked(state_.needWatermark);
  // While the schedule is off, an empty setting is described instead of the stored one, so a job
  // that keeps old schedule values does not appear to be scheduled.
  scheduleLine_->setText(BackupJobSchedule::description(state_.scheduleEnabled ? state_.schedule : JobScheduleSettings{}));
  log_->setChecked(state_.needLogging);
  summaryLog_->setChecked(state_.useSummaryLog);
  appendLog_->setChecked(state_.appendLog);
  logPlace_->setEnabled(state_.needLogging);
  summaryLog_->setEnabled(state_.needLogging);
  showLogPlace();
  // A zip made in the cloud or in iCloud Drive has no copy of its own (no alert while loading).
  const bool copyShown = state_.saveZipCloudName.isEmpty();
  saveCopyButton_->setVisible(copyShown);
  saveCopyLine_->setVisible(copyShown);
  showCopyLine();
  emailStatus_->setText(state_.sendEmail ? "Currently: enabled" : "Currently: not enabled");
  runAfter_->setChecked(state_.runAfterFinish);
  // Comes last because it also refreshes the review, which should see the state after the check
  // box handlers above have run.
  updateSample();
}

// Copies the stored watermark settings into the state, with the system font's description passed
// alongside. checkSettings() repeats this at each step while the watermark is off, so a change
// made in the preferences meanwhile is picked up.
void QXBackupWindowController::applyWatermarkDefaults() {
  // The preferences' page stores the application's defaults the first time.
  if (UserDefaults::standard().dictionaryForKey("WatermarkSettingsKey").isEmpty()) {
    WatermarkPage page;
    page.setupWatermarkDefaultSettings();
  }
  // The dictionary is read again and not kept from the test above, because the page may only just
  // have stored it.
  state_.applyWatermarkSettings(UserDefaults::standard().dictionaryForKey("WatermarkSettingsKey"),
                                WatermarkPage::fontString(WatermarkPage::systemFont()));
}

void QXBackupWindowController::reloadItems() {
  items_->setRowCount(int(state_.files.size()));
  for (int r = 0; r < state_.files.size(); ++r) {
    const QString& f = state_.files[r];
    auto* item = new QTableWidgetItem(f);
    item->setToolTip(TextUtilities::plainToolTip(f));
    // The action is judged from the name alone, without looking at the disk, so it also works for
    // cloud items that have no file here. "/Work/report.txt" shows "Inc", and "/Work/Photos" shows
    // "Inc + Sub".
    const QString action = QFileInfo(f).suffix().isEmpty() ? "Inc + Sub" : "Inc";
    auto* act = new QTableWidgetItem(action);
    act->setToolTip(action);
    // The table takes ownership of the new cells and deletes the ones they replace. Rows beyond
    // the new count were already deleted by setRowCount().
    items_->setItem(r, 0, item);
    items_->setItem(r, 1, act);
  }  // The finish button follows the items.
  resetTouchBar();
}

// Uses the text in the field and not state_.zipPath, so a zip bound for the cloud is sampled with
// its cloud path. Code that changes the folder must fill the field before asking for a sample.
QString QXBackupWindowController::sampleName() const { return state_.sampleName(zipPathField_->text()); }

void QXBackupWindowController::updateSample() {
  sample_->setText(sampleName());
  updateReviewTextView();
}

void QXBackupWindowController::updateReviewTextView() {
  // Composed afresh every time; the view is filled again only when the text changed.
  review_->showReview(BackupReviewText::compose(state_, sampleName(), filter_->model().first(), filter_->model().hasEdited()));
}

// Composes the text anew from the same four inputs as updateReviewTextView() and does not read the
// view. The two argument lists have to stay alike, or this text and the one on screen would
// differ.
QString QXBackupWindowController::reviewText() const {
  return BackupReviewText::compose(state_, sampleName(), filter_->model().first(), filter_->model().hasEdited()).text;
}

void QXBackupWindowController::showPage(int index) {
  // An index outside the six pages is brought to the nearest one, so 7 shows page 5.
  currentIndex_ = std::clamp(index, 0, 5);
  pages_->setCurrentIndex(currentIndex_);
  for (int i = 0; i < sideBar_.size(); ++i) {
    // Without the blocker, setChecked() would emit toggled, and sideBarButtonClicked() would run
    // the checks and call showPage() again from inside this loop. The loop also unmarks the other
    // buttons, since they are not in an exclusive group.
    const QSignalBlocker quiet(sideBar_[i]);
    sideBar_[i]->setChecked(i == currentIndex_);
  }
  back_->setEnabled(currentIndex_ > 0);
  next_->setEnabled(currentIndex_ < 5);
  resetTouchBar();
  updateReviewTextView();
}

void QXBackupWindowController::alert(const QString& informative) {
  Prompter::shared().runAlert({kTitle, informative, {}, AlertRequest::Style::Warning});
}

// Tells whether the user may leave the current page, and itself shows the alert or the password
// sheet that explains a refusal. Only the current page is checked. Going back is checked just like
// going forward.
bool QXBackupWindowController::checkSettings() {
  resetTouchBar();
  if (!state_.needWatermark) applyWatermarkDefaults();
  // On the Options page a job that saves its password must have one. The answer is false even when
  // the sheet has just supplied it, so the page stays and the next attempt gets through.
  if (currentIndex_ == 2 && state_.savePassword && state_.password.isEmpty()) {
    password_->setDelegate(this);
    Prompter::shared().runDialog(password_);
    return false;
  }
  const QString message = state_.pageCheck(currentIndex_);
  if (message.isEmpty()) return true;
  alert(message);
  return false;
}

void QXBackupWindowController::nextClicked() {
  // The index is tested first, so on the last page no alert or password sheet is raised for a move
  // that cannot happen.
  if (currentIndex_ >= 5 || !checkSettings()) return;
  showPage(currentIndex_ + 1);
}

void QXBackupWindowController::backClicked() {
  if (currentIndex_ <= 0 || !checkSettings()) return;
  showPage(currentIndex_ - 1);
}

void QXBackupWindowController::sideBarButtonClicked(int tag) {
  if (!checkSettings()) {
    // The button has already changed its own checked state by the time this runs. Showing the
    // current page again restores the marks, so the side bar does not point at a page that was
    // refused.
    showPage(currentIndex_);
    return;
  }
  // Only Photos (1004) and Schedule (1005) need the zip's folder. Zip Name (1003) can be opened
  // without one. The folder page is shown before the alert, so the user sees where to enter it.
  if (tag >= 1004 && state_.zipPath.isEmpty()) {
    showPage(1);
    alert("Please specify the path of the zip file.");
    return;
  }
  showPage(tag - 1000);
}

void QXBackupWindowController::addItemsFromLocal(const QString& directory) {
  PanelRequest request;
  request.kind = PanelRequest::Kind::Open;
  request.prompt = "Add";
  request.multiple = true;
  request.folders = true;
  request.directory = directory;
  const PanelResult r = Panels::shared().runModal(request);
  if (!r.accepted) return;
  // A path already in the list is skipped: choosing /a and /b while /a is listed adds only /b.
  // removeItems() matches cloud records by the listed name, so each name should stand for one row.
  for (const QString& p : r.paths)
    if (!state_.files.contains(p)) state_.files << p;
  reloadItems();
  finish_->setEnabled(!state_.files.isEmpty());
  updateReviewTextView();
}

void QXBackupWindowController::removeItems() {
  QList<int> rows;
  for (const QModelIndex& i : items_->selectionModel()->selectedRows()) rows << i.row();
  if (state_.files.isEmpty() || rows.isEmpty()) {
    alert("To remove items from the list, select the items first, then click 'Remove items'.");
    return;
  }
  // Rows are removed from the bottom up. With rows 1 and 3 selected, removing 1 first would move
  // row 3 to 2, and the second removal would hit the wrong item.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int r : rows) {
    const QString name = state_.files.value(r);
    // A cloud item has a second entry in cloudFiles, tied to its row only by the display name.
    // Both must go together, or the job would keep a record for an item no longer listed. For a
    // local file the search normally finds nothing.
    for (qsizetype i = 0; i < state_.cloudFiles.size(); ++i)
      if (state_.cloudFiles[i].displayName == name) {
        state_.cloudFiles.removeAt(i);
        break;
      }
    state_.files.removeAt(r);
  }
  reloadItems();
  if (state_.files.isEmpty()) finish_->setEnabled(false);
  updateReviewTextView();
}

void QXBackupWindowController::filterSettingAction() {
  // No result is read: the filter window's own model holds the edits, and both the review and
  // saveJob() take them from there.
  filter_->showModal();
  updateReviewTextView();
}

void QXBackupWindowController::saveZipToLocal(const QString& directory) {
  PanelRequest request;
  request.kind = PanelRequest::Kind::ChooseFolder;
  request.prompt = "Choose";
  // Without a starting directory the panel opens at the folder chosen before.
  request.directory = directory.isEmpty() ? state_.zipPath : directory;
  const PanelResult r = Panels::shared().runModal(request);
  if (!r.accepted || r.paths.isEmpty()) return;
  state_.zipPath = r.paths.first();
  // The cloud fields describe an earlier cloud pick. Left in place, they would tie the new local
  // path to a cloud folder's identifiers.
  state_.zipCloudPath.clear();
  state_.saveZipCloudIdentifier.clear();
  state_.saveToEntryId.clear();
  state_.saveToEntryPId.clear();
  zipPathField_->setText(state_.zipPath);
  // A folder inside iCloud Drive makes iCloud Drive the zip's place, and it takes no copy.
  const bool icloud = state_.zipPath.contains("com~apple~CloudDocs");
  // A path with "/Library/Mobile Documents/com~apple~CloudDocs/Zips" in it gives the name
  // "iCloud", while "/Volumes/Disk/Zips" gives an empty name, which stands for a local zip in
  // showState().
  state_.saveZipCloudName = icloud ? QStringLiteral("iCloud") : QString();
  location_->setText(icloud ? "Location: iCloud" : "Location: This mac or local network.");
  showSaveCopyTo(!icloud);
  updateSample();
}

// Opens the picker for one folder and reports later through one of two callbacks: chosen gets the
// first picked item, and otherwise, if given, runs when the pick was cancelled or empty. Neither
// runs once the window is gone. Callers that capture a bare this or use self without a test depend
// on that.
void QXBackupWindowController::pickFolder(const QString& cloudName, const QString& identifier,
                                          std::function<void(const JobCloudPick&, const JobCloudPick::Item&)> chosen,
                                          std::function<void()> otherwise) {
  QPointer<QXBackupWindowController> self(this);
  cloudPicker().show(this, cloudName, identifier, JobCloudPicker::kChooseFolder,
                                [self, chosen, otherwise](const JobCloudPick& pick) {
                                  if (!self) return;
                                  if (pick.code == JobCloudPicker::kCodeFolder && !pick.items.isEmpty()) chosen(pick, pick.items.first());
                                  else if (otherwise) otherwise();
                                });
}

void QXBackupWindowController::addItemsFromCloud(const QString& cloudName, const QString& identifier) {
  // One service is accepted without an identifier. For the others an empty identifier ends the
  // call with nothing opened.
  if (cloudName != "Linkora" && identifier.isEmpty()) return;
  QPointer<QXBackupWindowController> self(this);
  cloudPicker().show(this, cloudName, identifier, JobCloudPicker::kAddItems, [self](const JobCloudPick& pick) {
    if (!self || pick.code != JobCloudPicker::kCodeItems) return;
    // A name no file can take abandons the whole pick.
    for (const JobCloudPick::Item& item : pick.items)
      if (item.name.toUtf8().size() > 255) {
        // The limit counts UTF-8 bytes and not characters: 128 Cyrillic letters take 256 bytes and
        // are refused. This loop finishes before the one that adds, so a refused pick leaves both
        // lists as they were.
        Prompter::shared().runAlert({QString("The name \u201C%1\u201D is too long.").arg(item.name),
                                     "File names can be at most 255 bytes long.", {}, AlertRequest::Style::Warning});
        return;
      }
    BackupWizardState& st = self->state_;
    const QString label = JobCloudPicker::serviceLabel(pick.cloudName, pick.identifier);
    for (const JobCloudPick::Item& item : pick.items) {
      // The item's own name loses the characters a name here cannot hold.
      QString name = item.name;
      // The characters are dropped, not replaced: "Q1/Q2?.pdf" becomes "Q1Q2.pdf".
      name.remove(QRegularExpression(R"([/\\?%*|"<>])"));
      // Takes the path without its last part. With label "X", path "/Docs/a.txt" and name "a.txt",
      // the parent is "/Docs" and the display name "X/Docs/a.txt". For an item at the top,
      // "/a.txt", the parent is empty and the result "X/a.txt".
      const QString parent = item.path.section('/', 0, -2);
      const QString display = label + parent + "/" + name;
      if (st.files.contains(display)) continue;
      // The display name goes into both lists, and removeItems() later finds the cloud record by
      // it. Skipping names already listed keeps that link to a single record.
      st.files << display;
      st.cloudFiles << CloudFileRecord{item.entryId, item.parentId, pick.cloudName,
                                       pick.jobIdentifier(), display};
    }
    self->reloadItems();
    self->finish_->setEnabled(!st.files.isEmpty());
    self->updateReviewTextView();
  });
}

void QXBackupWindowController::saveZipToCloud(const QString& cloudName, const QString& identifier) {
  if (cloudName != "Linkora" && identifier.isEmpty()) return;
  pickFolder(cloudName, identifier, [this](const JobCloudPick& pick, const JobCloudPick::Item& folder) {
    state_.zipCloudPath = JobCloudPick::jobFolderPath(folder);
    state_.saveZipCloudName = pick.cloudName;
    state_.saveZipCloudIdentifier = pick.jobIdentifier();
    state_.saveToEntryId = folder.entryId;
    state_.saveToEntryPId = folder.parentId;
    // The zip is made in a folder of its own here before it goes up.
    state_.zipPath = TemporaryFolders::newArchivesFolder() + "/" + QString::number(Clock::shared().now().toMSecsSinceEpoch());
    // The folder is named after the current time in milliseconds, which keeps one pick's working
    // folder apart from another's. It is created now, so the state refers to a folder that can
    // already be written to.
    QDir().mkpath(state_.zipPath);
    zipPathField_->setText(state_.zipCloudPath);
    location_->setText("Location: " + JobCloudPicker::serviceLabel(pick.cloudName, pick.identifier));
    updateSample();
    // Comes last because it may run an alert. By then the state, the field and the sample already
    // describe the new place.
    showSaveCopyTo(false);
  });
}

void QXBackupWindowController::saveLogToCloud(const QString& cloudName, const QString& identifier) {
  if (cloudName != "Linkora" && identifier.isEmpty()) return;
  pickFolder(cloudName, identifier, [this](const JobCloudPick& pick, const JobCloudPick::Item& folder) {
    state_.logPath = JobCloudPick::jobFolderPath(folder);
    state_.logCloudName = pick.cloudName;
    state_.logCloudIdentifier = pick.jobIdentifier();
    state_.logSaveToEntryId = folder.entryId;
    state_.logSaveToEntryPId = folder.parentId;
    // Picking a folder also selects the "In a folder" place, so the popup, the folder text and the
    // append box have to be brought in line by showLogPlace().
    state_.logType = 2;
    // A log in the cloud is replaced each run: it cannot be appended to.
    state_.appendLog = false;
    showLogPlace();
    updateReviewTextView();
  });
}

void QXBackupWindowController::showLogPlace() {
  logPlace_->setCurrentIndex(std::clamp(state_.logType, 0, 2));
  logFolderText_->setText(state_.logPath);
  logFolder_->setEnabled(state_.needLogging && state_.logType == 2);
  // A log counts as a cloud log only while the folder place is chosen; switching to another place
  // lets it append again even though the service name is kept. iCloud is left out because it is
  // written as a local folder.
  const bool cloudLog = state_.logType == 2 && !state_.logCloudName.isEmpty() && state_.logCloudName != "iCloud";
  if (cloudLog) state_.appendLog = false;
  // When this changes the box, its handler stores the same value again and refreshes the review.
  appendLog_->setChecked(state_.appendLog);
  appendLog_->setEnabled(state_.needLogging && !cloudLog);
}

void QXBackupWindowController::showSaveCopyTo(bool show) {
  saveCopyButton_->setVisible(show);
  saveCopyLine_->setVisible(show);
  // The alert appears at most once per window, and only when the copy option is being hidden.
  // showState() hides the two widgets itself, so loading a job neither alerts nor uses up this one
  // time.
  if (show || showedHideSaveCopyToAlert_) return;
  showedHideSaveCopyToAlert_ = true;
  Prompter::shared().runAlert({"The option to save a copy of the Zip file to the cloud will be removed, it can not be "
                               "used if the original Zip file will be created in the cloud.",
                               QString(), {}, AlertRequest::Style::Warning});
}

void QXBackupWindowController::showCopyLine() {
  BackupSaveToCloudWindow::Values v;
  v.cloudName = state_.saveCopyToCloudName;
  v.identifier = state_.saveCopyToCloudIdentifier;
  saveCopyLine_->setText(state_.saveCopyToCloud ? "Currently: Upload to " + BackupSaveToCloudWindow::serviceText(v)
                                                : QStringLiteral("Currently: not enabled"));
}

// Loads the state into the sheet once, then leaves the running to runSaveToCloudSheet(). They are
// separate because chooseCopyFolder() brings the sheet back with a newly picked folder, which a
// reload from the state would overwrite.
void QXBackupWindowController::showSaveToCloudWindow() {
  BackupSaveToCloudWindow::Values v;
  v.enabled = state_.saveCopyToCloud;
  v.remove = state_.removeAfterUpload;
  v.overwrite = state_.overwrite;
  v.cloudName = state_.saveCopyToCloudName;
  v.identifier = state_.saveCopyToCloudIdentifier;
  v.entryId = state_.saveCopyToEntryId;
  v.parentId = state_.saveCopyToEntryPId;
  v.display = state_.saveCopyToCloudDisplay;
  saveToCloud_->setValues(v);
  runSaveToCloudSheet();
}

void QXBackupWindowController::runSaveToCloudSheet() {
  for (;;) {
    const int code = Prompter::shared().runDialog(saveToCloud_);
    // A service chosen inside the sheet goes before the way the sheet closed. chooseCopyFolder()
    // takes over from here and runs the sheet again itself, so this loop must end.
    if (auto choice = saveToCloud_->takeChoice()) return chooseCopyFolder(choice->first, choice->second);
    // Any other way of closing leaves state_ as it was, because the sheet's values are copied only
    // by commitSaveToCloud() after OK.
    if (code != QDialog::Accepted) return;
    const BackupSaveToCloudWindow::Values v = saveToCloud_->values();
    // A new job's copy needs its folder; an edited one keeps the folder it has.
    if (!state_.inEditMode && v.enabled && v.entryId.isEmpty()) {
      Prompter::shared().runAlert({"Please specify a cloud service and folder.", QString(), {"OK"}, AlertRequest::Style::Warning});
      continue;
    }
    commitSaveToCloud(v);
    return;
  }
}

void QXBackupWindowController::commitSaveToCloud(const BackupSaveToCloudWindow::Values& v) {
  state_.saveCopyToCloud = v.enabled;
  state_.removeAfterUpload = v.remove;
  state_.overwrite = v.overwrite;
  state_.saveCopyToCloudName = v.cloudName;
  state_.saveCopyToCloudIdentifier = v.identifier;
  state_.saveCopyToEntryId = v.entryId;
  state_.saveCopyToEntryPId = v.parentId;
  state_.saveCopyToCloudDisplay = v.display;
  showCopyLine();
  updateReviewTextView();
}

void QXBackupWindowController::chooseCopyFolder(const QString& cloudName, const QString& identifier) {
  QPointer<QXBackupWindowController> self(this);
  // iCloud Drive is picked in an ordinary folder panel that starts there. The user can still walk
  // out of it, so the chosen path is tested before it is accepted.
  if (cloudName == "iCloud") {
    PanelRequest request;
    request.kind = PanelRequest::Kind::ChooseFolder;
    request.prompt = "Choose";
    request.directory = PanelFolders::cloudDrivePath();
    const PanelResult r = Panels::shared().runModal(request);
    if (r.accepted && !r.paths.isEmpty()) {
      const QString path = r.paths.first();
      if (path.contains("com~apple~CloudDocs")) {
        BackupSaveToCloudWindow::Values v = saveToCloud_->values();
        v.enabled = true;
        v.cloudName = "iCloud";
        v.identifier.clear();
        // There is no service entry for a local folder, so its path stands in as the entry's id.
        // That also satisfies runSaveToCloudSheet(), which refuses a new job's enabled copy when
        // the id is empty.
        v.entryId = path;
        v.parentId.clear();
        v.display = QFileInfo(path).fileName();
        saveToCloud_->setValues(v);
      } else {
        Prompter::shared().runAlert({"Please select a folder in iCloud", QString(), {"OK"}, AlertRequest::Style::Warning});
      }
    }
    // The sheet returns whether the panel was accepted, cancelled or gave a refused folder; only
    // an accepted folder has changed its values.
    return runSaveToCloudSheet();
  }
  pickFolder(
      cloudName, identifier,
      [self](const JobCloudPick& pick, const JobCloudPick::Item& folder) {
        // The sheet's present values are read and only the folder fields and the switch replaced,
        // so the remove and overwrite choices made before the pick survive it.
        BackupSaveToCloudWindow::Values v = self->saveToCloud_->values();
        v.enabled = true;
        v.cloudName = pick.cloudName;
        v.identifier = pick.jobIdentifier();
        v.entryId = folder.entryId;
        v.parentId = folder.parentId;
        v.display = JobCloudPick::jobFolderPath(folder);
        self->saveToCloud_->setValues(v);
        // The sheet comes back half a second after the picker.
        Clock::shared().performAfter(std::chrono::milliseconds(500), [self] {
          if (self) self->runSaveToCloudSheet();
        });
      },
      [self] { self->runSaveToCloudSheet(); });
}

void QXBackupWindowController::subFolderOptionClicked() {
  // The flag is changed before each resetTouchBar(), so a bar made there can follow it.
  // runDialog() returns only once the window has closed, so the second pair marks the return to
  // the page.
  showingSubfolderSetting_ = true;
  resetTouchBar();
  Prompter::shared().runDialog(subfolderWindow_);
  showingSubfolderSetting_ = false;
  resetTouchBar();
  updateSample();
}

void QXBackupWindowController::watermarkClicked() {
  watermarkWindow_->setValues(state_);
  showingWatermarkSetting_ = true;
  resetTouchBar();
  // OK with no text keeps the window open; its close box closes it as it stands.
  while (Prompter::shared().runDialog(watermarkWindow_) == QDialog::Accepted &&
         watermarkWindow_->textField()->text().isEmpty())
    Prompter::shared().runAlert({QString(), "Please enter Watermark text.", {}, AlertRequest::Style::Warning});
  showingWatermarkSetting_ = false;
  resetTouchBar();
  // Reached however the loop ended, so closing the window also stores what it holds at that
  // moment.
  watermarkWindow_->storeInto(state_);
}

// Returns whether a folder was chosen, which the place popup's handler needs to undo its choice. A
// cancelled panel changes nothing in the state.
bool QXBackupWindowController::saveLogToLocal(const QString& directory) {
  PanelRequest request;
  request.kind = PanelRequest::Kind::ChooseFolder;
  request.prompt = "Choose";
  request.directory = directory;
  const PanelResult r = Panels::shared().runModal(request);
  if (!r.accepted || r.paths.isEmpty()) return false;
  state_.logPath = r.paths.first();
  state_.logCloudName = directory.isEmpty() ? QString() : QStringLiteral("iCloud");
  // The identifiers of an earlier cloud folder do not belong to a path chosen in the panel, so
  // they are dropped with it.
  state_.logCloudIdentifier.clear();
  state_.logSaveToEntryId.clear();
  state_.logSaveToEntryPId.clear();
  state_.logType = 2;
  showLogPlace();
  updateReviewTextView();
  return true;
}

void QXBackupWindowController::showScheduleOptions() {
  JobScheduleSettings s = state_.schedule;
  // A job with no schedule opens the sheet at type 1 and not at 0, the value that means no
  // schedule, so there is a schedule to fill in from the start.
  if (!state_.scheduleEnabled || s.type == 0) s.type = 1;
  schedule_->setSettings(s);
  // The sheet stays open with the user's entries until they can be scheduled.
  for (;;) {
    Prompter::shared().runDialog(schedule_);
    s = schedule_->settings();
    s.identifier = state_.schedule.identifier;  // the sheet never changes the job's key
    // An empty message means the entries can be scheduled. The way the sheet was closed is not
    // looked at, so valid entries are taken over in any case.
    const QString message = BackupJobSchedule::validityMessage(s);
    if (message.isEmpty()) break;
    Prompter::shared().runAlert({message, QString(), {}, AlertRequest::Style::Warning});
  }
  state_.schedule = s;
  // Only the state changes here. The scheduler hears of it in finishClicked(), once the job file
  // has been written.
  state_.scheduleEnabled = s.type != 0;
  scheduleLine_->setText(BackupJobSchedule::description(s));
}

void QXBackupWindowController::emailAction() {
  state_.sendEmail = !state_.sendEmail;
  emailStatus_->setText(state_.sendEmail ? "Currently: enabled" : "Currently: not enabled");
}

// Called by the password sheet just before it clears itself, so the password has to be copied now.
// The method is the index in the sheet's encryption list.
void QXBackupWindowController::encryptWithPassword(const QString& password, int method) {
  state_.password = password;
  state_.encryptionMethod = method;
  updateReviewTextView();
}

// Builds the job from the state and the first filter and writes it. A failure is reported to the
// user here, and false tells finishClicked() to stop with the window still open.
bool QXBackupWindowController::saveJob(const QString& path) {
  QString error;
  if (BackupJobFile::save(path, state_.toJob(filter_->model().first()), &error)) return true;
  Prompter::shared().runAlert(
      {kTitle, QString("The job file '%1' could not be saved: %2").arg(path, error), {}, AlertRequest::Style::Warning});
  return false;
}

void QXBackupWindowController::finishClicked() {
  if (!checkSettings()) return;
  // checkSettings() looks only at the current page, and Finish can be pressed on an earlier one,
  // so a folder log without its folder is caught here.
  if (state_.needLogging && state_.logType == 2 && state_.logPath.isEmpty()) {
    alert("Please specify a valid name for the log file folder.");
    return;
  }
  Scheduler& scheduler = scheduler_ ? *scheduler_ : Scheduler::shared();
  // The time is read once, so the suggested file name and the schedule's key come from the same
  // moment even if the save panel stays open for long.
  const QDateTime now = Clock::shared().now();
  QString path = state_.editFilePath;
  // An edited job is written back to its own file. Only a new one asks for a place, and cancelling
  // that panel leaves the wizard open and unchanged.
  if (!state_.inEditMode) {
    PanelRequest request;
    request.kind = PanelRequest::Kind::Save;
    request.directory = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    request.fileName = QString("Quova Backup %1.qjf").arg(BackupJobPaths::appendedText(4, now));
    request.allowedExtensions = {"qjf"};
    const PanelResult r = Panels::shared().runModal(request);
    if (!r.accepted || r.paths.isEmpty()) return;
    path = r.paths.first();
    // "Backup" becomes "Backup.qjf" and "my.job" becomes "my.job.qjf", while "Job.QJF" is kept,
    // since the case of the suffix is ignored.
    if (QFileInfo(path).suffix().toLower() != "qjf") path += ".qjf";
  }
  // The key is settled before the job file names it; the old settings stay if the write fails.
  const BackupWizardState before = state_;
  if (state_.scheduleEnabled)
    state_.schedule.identifier = BackupJobSchedule::identifierForSaving(scheduler, state_.schedule, path, now);
  if (!saveJob(path)) {
    state_ = before;
    return;
  }
  // Set before done(), so a close event that follows is accepted without asking whether to save.
  finished_ = true;
  done(QDialog::Accepted);
  if (host_) host_->addRecentBackup(path);
  if (state_.scheduleEnabled) {
    // A refusal comes back as text and is shown, but the job file is already written and stays:
    // the job then exists without its schedule.
    const QString refused = BackupJobSchedule::save(scheduler, state_.schedule, path);
    if (!refused.isEmpty()) Prompter::shared().runAlert({kTitle, refused, {}, AlertRequest::Style::Warning});
  } else if (state_.inEditMode) {
    // An edited job may have been scheduled before, so switching the schedule off has to remove
    // it. A new job has nothing registered.
    BackupJobSchedule::remove(scheduler, state_.schedule.identifier, path);
  }
  // The job starts only when Finish was pressed on the last page, where the run box is. An edited
  // job finished from an earlier page does not run, even if the box is ticked.
  if (state_.runAfterFinish && currentIndex_ == 5 && host_) {
    // The delayed call takes copies and not this, because the window may be gone in half a second.
    // The host is held as a plain pointer and has to outlive the delay.
    BackupWizardHost* host = host_;
    const QString source = source_;
    Clock::shared().performAfter(std::chrono::milliseconds(500), [host, path, source] {
      if (host->mainWindowIsFullScreen()) {
        host->leaveFullScreen();
        // Leaving full screen gets a further half second before the run starts, so that case takes
        // about a second in all.
        Clock::shared().performAfter(std::chrono::milliseconds(500),
                                     [host, path, source] { host->runBackup(path, true, source); });
        return;
      }
      host->runBackup(path, true, source);
    });
  }
}

// Asks what a close request needs asked and carries out the answer itself through finishClicked()
// or done(). It returns true only when the wizard had already finished; after closing the window
// here it still returns false, and finished_ tells the two cases apart.
bool QXBackupWindowController::windowShouldClose() {
  if (finished_) return true;
  if (!state_.files.isEmpty()) {
    const int a = Prompter::shared().runAlert({"Do you want to save changes made to the new job file?",
                                               "Your changes will be lost if you don't save them.",
                                               {"Save", "Cancel", "Don't save"}, AlertRequest::Style::Warning});
    // Finish may itself be stopped by a check, a cancelled panel or a failed write. finished_ then
    // stays false and the window stays open with its entries.
    if (a == kAlertFirstButton) finishClicked();
    if (a == kAlertFirstButton + 2) {
      finished_ = true;
      done(QDialog::Rejected);
    }
    return false;
  }
  if (state_.inEditMode) {
    const int a = Prompter::shared().runAlert(
        {kTitle,
         "Your job currently specifies no files or folders to be included. It cannot be saved in this state.\n"
         "Do you want to return to the JobWizard to continue editing?\n"
         "NOTE:clicking 'No' will close the Wizard without saving your job.",
         {"Yes", "No"}, AlertRequest::Style::Warning});
    // The second button is "No", which closes without saving. "Yes" does nothing more and leaves
    // the wizard open.
    if (a == kAlertFirstButton + 1) {
      finished_ = true;
      done(QDialog::Rejected);
    }
    return false;
  }
  // A new job without items has nothing to lose, so it closes without a question.
  finished_ = true;
  done(QDialog::Rejected);
  return false;
}

void QXBackupWindowController::closeEvent(QCloseEvent* event) {
  if (finished_ || windowShouldClose()) {
    event->accept();
    return;
  }
  // windowShouldClose() returns false even when it has just closed the window, so finished_ is
  // read again. The event is ignored only if the user chose to stay or Finish did not go through.
  if (finished_) event->accept();
  else event->ignore();
}

// Escape arrives here in a QDialog. It gets the same questions as the close box instead of the
// base class closing the window at once.
void QXBackupWindowController::reject() { windowShouldClose(); }

void QXBackupWindowController::showModal() { Prompter::shared().runDialog(this); }

}  // namespace quova

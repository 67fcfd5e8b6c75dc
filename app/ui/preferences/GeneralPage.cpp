// The destination pop-up keeps its tags as item data; the extra folder item and its separator carry
// none (tag 0). The cloud drive's item is enabled by hand before the list opens, so the pop-up's own
// enabling never overrides it. Folder panels are sheets on the window through the shared panels.
#include "ui/preferences/GeneralPage.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>

#include "base/shell/PanelFolders.h"
#include "base/shell/TextUtilities.h"
#include "core/updates/UpdateSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"

namespace quova {
namespace {

// Shows the general settings and writes each change back to the user defaults as it is made.
// Simple boxes and pop-ups are tied to a key by the two bound helpers. The unzip destination is
// kept as a type plus a path: selectExtractFolder turns a chosen tag into that pair through
// storeDestination, and updateOcuSetting turns the pair back into a selection. A stored folder
// that selectStandardFolder doesn't recognize is shown by showExtraFolder, which shifts the fixed
// items, so code looks them up by tag rather than by index.
const QString kCloudDriveComponent = QStringLiteral("com~apple~CloudDocs");

void store(const QString& key, const QVariant& value) {
  UserDefaults::standard().setObject(key, value);
  UserDefaults::standard().synchronize();
}

// The stored value is set before toggled is connected, so building the page writes nothing. The
// key is captured by value because the slot outlives this call.
QCheckBox* boundCheckBox(const QString& title, const QString& key, QWidget* parent) {
  auto* box = new QCheckBox(title, parent);
  box->setObjectName(key);
  box->setChecked(UserDefaults::standard().boolForKey(key));
  QObject::connect(box, &QCheckBox::toggled, box, [key](bool on) { store(key, on); });
  return box;
}

// The index itself is stored, so the order of the items is part of the settings' meaning:
// reordering them would change what existing settings select.
QComboBox* boundComboBox(const QStringList& items, const QString& key, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(key);
  combo->addItems(items);
  const qint64 stored = UserDefaults::standard().integerForKey(key);
  // An index outside the list falls back to the first item: with three items, a stored 7 or -1
  // shows item 0. The stored value stays as it is until the user picks something.
  combo->setCurrentIndex(stored >= 0 && stored < items.size() ? int(stored) : 0);
  QObject::connect(combo, &QComboBox::activated, combo, [key](int index) { store(key, index); });
  return combo;
}

// QFileInfo gives an empty file name for a path that ends in a slash, so trailing slashes go
// first: "/data/out/" gives "out". The size check keeps a lone "/" from being stripped.
QString lastComponent(const QString& path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith('/')) p.chop(1);
  return QFileInfo(p).fileName();
}

}  // namespace

void CheckedComboBox::showPopup() {
  // The hook runs before the base class opens the list, so a change it makes to the items is
  // already in place when they are drawn. Calling an empty std::function would throw, hence the
  // test.
  if (aboutToShow) aboutToShow();
  QComboBox::showPopup();
}

GeneralPage::GeneralPage(QWidget* parent) : QWidget(parent) {
  setObjectName("generalView");
  setFixedSize(560, 440);
  auto* form = new QFormLayout(this);

  fileLocation_ = new QLineEdit(this);
  fileLocation_->setObjectName("fileLocationTextField");
  fileLocation_->setReadOnly(true);
  fileLocation_->setAccessibleName("Save new archives in:");
  chooseLocation_ = new QPushButton("Choose...", this);
  auto* row = new QHBoxLayout;
  row->addWidget(fileLocation_, 1);
  row->addWidget(chooseLocation_);
  form->addRow("Save new archives in:", row);
  connect(chooseLocation_, &QPushButton::clicked, this, &GeneralPage::selectNewFileLocation);

  extractFolder_ = new CheckedComboBox(this);
  extractFolder_->setObjectName("extractFolderSelector");
  const QIcon folder = QIcon::fromTheme("folder");
  extractFolder_->addItem(QIcon::fromTheme("user-desktop", folder), "Desktop", int(Desktop));
  extractFolder_->addItem(QIcon::fromTheme("folder-download", folder), "Downloads", int(Downloads));
  extractFolder_->addItem(QIcon::fromTheme("folder-documents", folder), "Documents", int(Documents));
  extractFolder_->addItem(QIcon::fromTheme("folder-remote", folder), "iCloud Drive", int(CloudDrive));
  extractFolder_->addItem(folder, "Same folder as the archive", int(ArchiveFolder));
  extractFolder_->addItem(folder, "Last unzip location", int(LastLocation));
  extractFolder_->addItem("Choose a folder...", int(ChooseFolder));
  extractFolder_->aboutToShow = [this] { checkIcloudForOcu(); };
  // Only a user's choice emits activated. The refreshes can therefore call setCurrentIndex freely
  // without storing a destination or opening the folder sheet.
  connect(extractFolder_, &QComboBox::activated, this, &GeneralPage::selectExtractFolder);
  form->addRow("One-click unzip to:", extractFolder_);

  form->addRow(boundCheckBox("Open the item of an archive that holds only one", "prefsAutoOpenSingleZipContent", this));

  defaultFormat_ = boundComboBox({"Zip", "Zipx", "LHA"}, "prefsDefaultFormat", this);
  // This is a second slot on the same signal; the first, made in boundComboBox, stores the index.
  // This one works from the index it is passed, so it doesn't depend on the store having happened.
  connect(defaultFormat_, &QComboBox::activated, this, &GeneralPage::changeDefaultFormat);
  form->addRow("Default format for new archives:", defaultFormat_);
  duplicateReference_ = new QCheckBox("Store identical files once (Zipx)", this);
  duplicateReference_->setObjectName("supportDuplicateReferenceButton");
  // stored however the box changes (a click, a key, an assistive tool's toggle); shown quietly
  connect(duplicateReference_, &QCheckBox::toggled, this,
          [](bool on) { store("prefsSupportDuplicateReference", on); });
  form->addRow(duplicateReference_);

  form->addRow("Encryption:", boundComboBox({"AES-256", "AES-128", "Zip 2.0 (legacy)"}, "prefsEncryptionMethod", this));
  form->addRow("When an unzipped item exists:",
               boundComboBox({"Ask", "Replace it", "Keep the existing item"}, "prefsReplaceItemsUnzipping", this));
  form->addRow(boundCheckBox("Tell me when an edited item cannot be saved into its archive", "prefsNoUpdateRemindMe", this));
  form->addRow(boundCheckBox("Show a summary after files are added", "prefsShowAddCompleteDialog", this));
  updateNotify_ = boundCheckBox("Remind me of available updates", "prefsUpdateNotify", this);
  form->addRow(updateNotify_);
  updateFrequency_ = boundComboBox({"Daily", "Weekly", "Monthly"}, "prefsCheckForUpdateFrequency", this);
  form->addRow("Check for updates:", updateFrequency_);

  restoreCaution_ = new QPushButton("Restore All Caution Messages", this);
  checkUpdate_ = new QPushButton("Check for Update Now", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(restoreCaution_);
  buttons->addWidget(checkUpdate_);
  buttons->addStretch();
  form->addRow(buttons);
  connect(restoreCaution_, &QPushButton::clicked, this, &GeneralPage::restoreAllCautionMessages);
  connect(checkUpdate_, &QPushButton::clicked, this, &GeneralPage::checkForUpdateNow);

  updateFileLocationTextField();
  updateDuplicateReferenceSetting();
  updateUpdateCheckSettings();
}

// The observer's callback captures this page, so it must be removed before the page goes away.
GeneralPage::~GeneralPage() { NotificationCenter::defaultCenter().removeObserver(this); }

void GeneralPage::updateUpdateCheckSettings() {
  const bool offered = UpdateSettings::hasUpdateHost();
  auto* form = qobject_cast<QFormLayout*>(layout());
  if (form) {
    // Hiding the form row takes its label along with the field. The button further down shares its
    // row with the one for caution messages, so it is hidden alone.
    form->setRowVisible(updateNotify_, offered);
    form->setRowVisible(updateFrequency_, offered);
  }
  checkUpdate_->setVisible(offered);
}

QString GeneralPage::desktopPath() { return PanelFolders::desktopPath(); }
QString GeneralPage::documentsPath() { return PanelFolders::documentsPath(); }
QString GeneralPage::downloadsPath() { return PanelFolders::downloadsPath(); }
QString GeneralPage::cloudDrivePath() { return PanelFolders::cloudDrivePath(); }

// An item without data gives 0, which no entry of the Tag enum uses; 0 therefore marks the extra
// folder item and its separator.
int GeneralPage::tagAt(int index) const { return extractFolder_->itemData(index).toInt(); }

// Gives -1 when no item has the tag. The result holds only until items are inserted or removed at
// the top, so look it up again after such a change.
int GeneralPage::indexOfTag(int tag) const { return extractFolder_->findData(tag); }

void GeneralPage::observeOcuSettings() {
  // A second registration would run the refresh twice for each notification.
  if (observing_) return;
  observing_ = true;
  NotificationCenter::defaultCenter().addObserver(
      "OcuSettingsNeedsUpdateNotification", [this](const Notification&) { updateOcuSetting(); }, this);
}

void GeneralPage::updateFileLocationTextField() {
  const QString name = lastComponent(UserDefaults::standard().urlForKey("PrefsNewFileSaveLocation").toLocalFile());
  // The cloud drive's folder has a technical name on disk, so its display name is shown instead.
  fileLocation_->setText(name == kCloudDriveComponent ? QString("iCloud Drive") : name);
}

void GeneralPage::updateDuplicateReferenceSetting() {
  {
    // Without the blocker, showing the stored value could emit toggled and write the setting
    // straight back. The block ends before the enabling below.
    const QSignalBlocker block(duplicateReference_);
    duplicateReference_->setChecked(UserDefaults::standard().boolForKey("prefsSupportDuplicateReference"));
  }
  // Index 1 is Zipx in the format pop-up. The box keeps its check mark while disabled, so the
  // setting survives a change to another format and back.
  duplicateReference_->setEnabled(UserDefaults::standard().integerForKey("prefsDefaultFormat") == 1);
}

void GeneralPage::changeDefaultFormat(int index) { duplicateReference_->setEnabled(index == 1); }

void GeneralPage::restoreAllCautionMessages() {
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", true);
  UserDefaults::standard().setInteger("HideSetAsDefaultAlert", 0);
  UserDefaults::standard().synchronize();
}

// The separator at 1 goes before the folder at 0, as removing the folder first would move the
// separator to 0. With no extra item, both positions hold tags from 4000 up and nothing is
// removed, so it can be called at any time.
void GeneralPage::removeExtraFolderItem() {
  if (extractFolder_->count() > 1 && tagAt(1) == 0) extractFolder_->removeItem(1);
  if (extractFolder_->count() > 0 && tagAt(0) == 0) extractFolder_->removeItem(0);
}

void GeneralPage::showExtraFolder(const QString& path) {
  // Dropping the old pair first keeps at most one extra folder in the list.
  removeExtraFolderItem();
  const QString name = lastComponent(path);
  if (name == kCloudDriveComponent)
    extractFolder_->insertItem(0, QIcon::fromTheme("folder-remote"), "iCloud Drive", 0);
  else
    extractFolder_->insertItem(0, QIcon::fromTheme("folder"), name, 0);
  extractFolder_->setItemData(0, TextUtilities::plainToolTip(path), Qt::ToolTipRole);
  // The folder takes index 0 and the separator index 1, so Desktop moves from 0 to 2 and the other
  // fixed items move by two as well.
  extractFolder_->insertSeparator(1);
  extractFolder_->setCurrentIndex(0);
}

// The comparison is of plain strings, so a trailing slash or an unresolved ".." prevents a match.
// It leaves any extra folder item in place; callers that store a new destination remove it
// themselves.
bool GeneralPage::selectStandardFolder(const QString& path) {
  int tag = 0;
  if (path == desktopPath()) tag = Desktop;
  else if (path == documentsPath()) tag = Documents;
  else if (path == downloadsPath()) tag = Downloads;
  else if (!cloudDrivePath().isEmpty() && path == cloudDrivePath()) tag = CloudDrive;
  if (tag == 0) return false;
  extractFolder_->setCurrentIndex(indexOfTag(tag));
  return true;
}

void GeneralPage::updateOcuSetting() {
  const qint64 type = UserDefaults::standard().integerForKey("PrefsExtractFolderType");
  // The stored types are 0 for the last location, 1 for the archive's own folder and 2 for the
  // folder in "prefsUserSelectFolderPath". Any other type, or type 2 without a path, leaves the
  // selection as it is.
  if (type == 0) return extractFolder_->setCurrentIndex(indexOfTag(LastLocation));
  if (type == 1) return extractFolder_->setCurrentIndex(indexOfTag(ArchiveFolder));
  const QVariant stored = UserDefaults::standard().object("prefsUserSelectFolderPath");
  if (type != 2 || !stored.isValid()) return;
  const QString path = stored.toString();
  if (!selectStandardFolder(path)) showExtraFolder(path);
}

void GeneralPage::storeDestination(int type, const QString& path) {
  UserDefaults::standard().setInteger("PrefsExtractFolderType", type);
  UserDefaults::standard().setObject("prefsUserSelectFolderPath", path);
  UserDefaults::standard().synchronize();
}

void GeneralPage::selectExtractFolder(int index) {
  const int tag = tagAt(index);
  if (tag >= Desktop && tag <= LastLocation) {
    // The order must follow the Tag enum from Desktop to LastLocation, as the tag minus 4000 is
    // the index: Documents, 4002, takes element 2. Adding a tag in this range needs an element
    // here.
    const QString paths[] = {desktopPath(), downloadsPath(), documentsPath(), cloudDrivePath(), QString(""), QString("")};
    const int type = tag == ArchiveFolder ? 1 : tag == LastLocation ? 0 : 2;
    removeExtraFolderItem();
    // The index passed in may be stale once the extra item is gone: with one present, Desktop is
    // picked at 2 but now sits at 0. The tag, read before the removal, still finds it.
    extractFolder_->setCurrentIndex(indexOfTag(tag));
    storeDestination(type, paths[tag - Desktop]);
    return;
  }
  // While a folder sheet is open, choosing the item again is ignored, so two sheets can't compete
  // for the setting. The flag is cleared when the sheet's callback runs.
  if (tag != ChooseFolder || choosing_) return;
  PanelRequest request;
  request.kind = PanelRequest::Kind::ChooseFolder;
  request.prompt = "Choose";
  request.directory = UserDefaults::standard().stringForKey("prefsUserSelectFolderPath");
  choosing_ = true;
  Panels::shared().beginSheet(window(), request, [this, alive = QPointer<GeneralPage>(this)](PanelResult result) {
    // The callback may run after the page is destroyed, so the guarded pointer is tested before
    // any member is touched.
    if (!alive) return;
    choosing_ = false;
    // On cancel the pop-up still shows "Choose a folder...", so the selection is brought back from
    // the stored destination.
    if (!result.accepted || result.paths.isEmpty()) return updateOcuSetting();
    // Cleaning lets "/home/u/Desktop/" match the desktop path in selectStandardFolder instead of
    // showing as an extra folder.
    const QString path = QDir::cleanPath(result.paths.first());
    storeDestination(2, path);
    // When a standard folder was chosen, showExtraFolder isn't called, so an earlier extra item
    // has to be removed here.
    removeExtraFolderItem();
    if (!selectStandardFolder(path)) showExtraFolder(path);
  });
}

void GeneralPage::checkIcloudForOcu() {
  const int index = indexOfTag(CloudDrive);
  // The items' flags are reached through the standard item model that a QComboBox uses by default.
  // With another model the cast gives null and the check does nothing.
  auto* model = qobject_cast<QStandardItemModel*>(extractFolder_->model());
  if (index < 0 || model == nullptr) return;
  const QString folder = cloudDrivePath();
  const bool exists = !folder.isEmpty() && QFileInfo(folder).isDir();
  QStandardItem* item = model->item(index);
  // Only the enabled bit changes; the item's other flags are kept. The folder is tested at each
  // opening, so a drive that appears later becomes selectable without rebuilding the page.
  item->setFlags(exists ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
  if (!exists && UserDefaults::standard().stringForKey("prefsUserSelectFolderPath").contains(kCloudDriveComponent))
    extractFolder_->setCurrentIndex(0);
}

void GeneralPage::selectNewFileLocation() {
  PanelRequest request;
  request.kind = PanelRequest::Kind::ChooseFolder;
  request.prompt = "Choose";
  request.directory = UserDefaults::standard().urlForKey("PrefsNewFileSaveLocation").toLocalFile();
  Panels::shared().beginSheet(window(), request, [this, alive = QPointer<GeneralPage>(this)](PanelResult result) {
    if (!alive || !result.accepted || result.paths.isEmpty()) return;
    UserDefaults::standard().setUrl("PrefsNewFileSaveLocation", QUrl::fromLocalFile(result.paths.first()));
    UserDefaults::standard().synchronize();
    // The field is filled from the stored URL, so it must be refreshed after the new one is set.
    updateFileLocationTextField();
  });
}

}  // namespace quova

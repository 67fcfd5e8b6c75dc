// The General page: the folder for new archives ("PrefsNewFileSaveLocation", chosen in a folder sheet),
// the one-click-unzip destination pop-up (its items tagged 4000..4006; a stored folder that is none of
// the standard ones shows as an extra top item with a separator), the default format with the
// duplicate-reference box it enables for Zipx, and the check boxes and pop-ups bound to their keys.
// Every change is written to the settings file at once.
#pragma once

#include <QComboBox>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quova {

// A pop-up that runs a check just before its list opens.
class CheckedComboBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  std::function<void()> aboutToShow;
  void showPopup() override;
};

class GeneralPage : public QWidget {
  Q_OBJECT

 public:
  enum Tag { Desktop = 4000, Downloads = 4001, Documents = 4002, CloudDrive = 4003, ArchiveFolder = 4004,
             LastLocation = 4005, ChooseFolder = 4006 };

  explicit GeneralPage(QWidget* parent = nullptr);
  ~GeneralPage() override;

  // The refreshes that each showing of the window runs. The update check's settings and its button
  // show only where an update host is set up.
  void updateUpdateCheckSettings();
  void updateFileLocationTextField();
  void updateOcuSetting();
  void updateDuplicateReferenceSetting();
  void checkIcloudForOcu();
  // Observes "OcuSettingsNeedsUpdateNotification" (once, however often it is called).
  void observeOcuSettings();

  // Actions.
  void selectNewFileLocation();
  void selectExtractFolder(int index);
  void changeDefaultFormat(int index);
  void restoreAllCautionMessages();

  // The standard folders and the cloud drive's folder (empty without a Library folder).
  static QString desktopPath();
  static QString documentsPath();
  static QString downloadsPath();
  static QString cloudDrivePath();

  QLineEdit* fileLocationTextField() const { return fileLocation_; }
  QPushButton* fileLocationButton() const { return chooseLocation_; }
  CheckedComboBox* extractFolderSelector() const { return extractFolder_; }
  QComboBox* defaultFormatSelector() const { return defaultFormat_; }
  QCheckBox* supportDuplicateReferenceButton() const { return duplicateReference_; }
  QPushButton* restoreCautionButton() const { return restoreCaution_; }
  QPushButton* checkForUpdateButton() const { return checkUpdate_; }
  int tagAt(int index) const;
  int indexOfTag(int tag) const;

 signals:
  void checkForUpdateNow();

 private:
  void removeExtraFolderItem();
  void showExtraFolder(const QString& path);
  bool selectStandardFolder(const QString& path);
  void storeDestination(int type, const QString& path);

  QLineEdit* fileLocation_;
  QPushButton* chooseLocation_;
  CheckedComboBox* extractFolder_;
  QComboBox* defaultFormat_;
  QCheckBox* duplicateReference_;
  QCheckBox* updateNotify_ = nullptr;
  QComboBox* updateFrequency_ = nullptr;
  QPushButton* restoreCaution_;
  QPushButton* checkUpdate_;
  bool observing_ = false;
  bool choosing_ = false;
};

}  // namespace quova

// Where one-click unzip goes: the destination's kind (0 the last unzip folder, 1 the open archive's
// folder, 2 a chosen folder) with the chosen folder's path, the label, image and tooltip that show it,
// the destination menu as a list of tagged items (at most one extra item for a chosen folder that is
// none of the standard ones, always followed by one separator), what one click does for the stored
// state, the name of the folder the members go into and the walk that makes the local folders. Kind and
// path start from the preferences and hold for one window; nothing here writes the user defaults.
#pragma once

#include <QList>
#include <QString>

namespace quova {

class OneClickDestination {
 public:
  enum Kind { LastUnzipFolder = 0, ArchiveFolder = 1, ChosenFolder = 2 };
  enum Tag {
    ExtraTag = 0,  // the extra chosen-folder item and its separator
    SeparatorTag = -1,
    DesktopTag = 4000,
    DownloadsTag = 4001,
    DocumentsTag = 4002,
    CloudDriveTag = 4003,
    ArchiveFolderTag = 4004,
    LastUnzipFolderTag = 4005,
    ChooseFolderTag = 4006,
  };
  struct MenuItem {
    int tag = 0;
    QString title;
    QString image;
    bool separator = false;
    bool checked = false;
    bool enabled = true;
  };

  // The folder of the standard places (xdg-user-dirs), and the cloud drive below the Library folder
  // ("" without one).
  static QString desktopPath();
  static QString downloadsPath();
  static QString documentsPath();
  static QString cloudDrivePath();
  static bool cloudDriveExists();
  static constexpr const char* kCloudDriveComponent = "com~apple~CloudDocs";

  explicit OneClickDestination(QString archivePath = {});
  void setArchivePath(const QString& path) { archivePath_ = path; }
  QString archivePath() const { return archivePath_; }
  // The archive's file name without its last extension (photos.tar.gz gives photos.tar).
  QString archiveBaseName() const;
  // Whether the archive was downloaded from a cloud ("kRecentCloudFilesArray").
  bool isRecentCloudDownload() const;

  int kind = LastUnzipFolder;
  QString userSelectPath;
  QString ocuFailPath;
  bool needDoOcu = false;
  bool needSelectLastUnzipFolder = false;

  // Kind and chosen folder from "PrefsExtractFolderType" and "prefsUserSelectFolderPath".
  void initOcuSetting();
  // The label, image and tooltip of the destination, and the menu's marks (and extra item).
  void updateOcuSetting();
  QString label() const { return label_; }
  QString image() const { return image_; }
  QString toolTip() const { return toolTip_; }
  const QList<MenuItem>& menu() const { return menu_; }
  int indexOfTag(int tag) const;
  // The tag of the marked item (ExtraTag for the extra item; SeparatorTag when none is marked).
  int checkedTag() const;

  // A menu item was chosen: true when the choose-folder panel is to open (the item 4006).
  bool ocuPathSelectAction(int tag);
  // The panel chose a folder (kind 2 from then on), or was cancelled.
  void panelChoseFolder(const QString& folder);
  void panelCancelled();
  // Before the menu opens: the cloud drive's item is enabled only when the folder is there. Answers the
  // tag of the first item, to be performed, when the chosen folder lies in the missing cloud drive
  // (SeparatorTag otherwise).
  int checkIcloudForOcu();

  // What one click does.
  struct Plan {
    enum What { Local, Cloud, ShowPanel, SelectLastUnzipFolder } what = Local;
    QString path;  // the local destination, or the cloud folder's path
    QString cloudName, cloudIdentifier;
  };
  Plan oneClickUnzip() const;

  // The folder the members go into: the base name's last component with one more extension removed
  // (local) or none (cloud); a name that comes out empty, "." or ".." is "Unzipped".
  static QString localFolderName(const QString& baseName);
  static QString cloudFolderName(const QString& baseName);
  // `name` without its extension: the part after the last dot that is not the first character.
  static QString deletingPathExtension(const QString& name);

  // Makes the destination's missing folders one by one and then the target inside it, an existing
  // folder of that name being reused. On failure `failPath` is where the panel opens: the last part
  // that exists, or the destination when the target cannot be made there.
  struct LocalResult {
    bool ok = false;
    QString target;
    QString failPath;
  };
  static LocalResult ocuToLocal(const QString& destination, const QString& baseName);

 private:
  void buildMenu();
  void uncheckAll();
  void removeExtraItem();
  void check(int tag);

  QString archivePath_;
  QString label_, image_, toolTip_;
  QList<MenuItem> menu_;
};

}  // namespace quova

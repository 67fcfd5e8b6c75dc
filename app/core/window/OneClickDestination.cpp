// The menu is rebuilt only once; updateOcuSetting moves its marks and puts the extra item in or out.
// The local walk makes one folder at a time from the root down, so that a part that cannot be made
// names the last part that exists for the panel. The target's name never climbs out of the
// destination: "...zip" or "..zip" would give ".." or ".", so they give "Unzipped".
#include "core/window/OneClickDestination.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "base/shell/PanelFolders.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {

QString lastComponent(const QString& path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith('/')) p.chop(1);
  return p == "/" ? p : p.section('/', -1);
}

QString shownName(const QString& component) {
  return component == OneClickDestination::kCloudDriveComponent ? QStringLiteral("iCloud Drive") : component;
}

}  // namespace

QString OneClickDestination::desktopPath() { return PanelFolders::desktopPath(); }
QString OneClickDestination::downloadsPath() { return PanelFolders::downloadsPath(); }
QString OneClickDestination::documentsPath() { return PanelFolders::documentsPath(); }
QString OneClickDestination::cloudDrivePath() { return PanelFolders::cloudDrivePath(); }

bool OneClickDestination::cloudDriveExists() {
  const QString folder = cloudDrivePath();
  return !folder.isEmpty() && QFileInfo::exists(folder);
}

OneClickDestination::OneClickDestination(QString archivePath) : archivePath_(std::move(archivePath)) { buildMenu(); }

void OneClickDestination::buildMenu() {
  const auto item = [](int tag, const QString& title, const QString& image) {
    MenuItem m;
    m.tag = tag;
    m.title = title;
    m.image = image;
    return m;
  };
  MenuItem separator;
  separator.tag = SeparatorTag;
  separator.separator = true;
  menu_ = {item(DesktopTag, QObject::tr("Desktop"), "icon_location_desktop"),
           item(DownloadsTag, QObject::tr("Downloads"), "icon_location_downloads"),
           item(DocumentsTag, QObject::tr("Documents"), "icon_location_documents"),
           item(CloudDriveTag, QObject::tr("iCloud Drive"), "share-menu-icloud"),
           separator,
           item(ArchiveFolderTag, QObject::tr("Folder of the Archive"), "icon_location_folder"),
           item(LastUnzipFolderTag, QObject::tr("Last Unzip Folder"), "icon_location_folder"),
           separator,
           item(ChooseFolderTag, QObject::tr("Choose Folder..."), QString())};
}

QString OneClickDestination::archiveBaseName() const {
  return deletingPathExtension(lastComponent(archivePath_));
}

bool OneClickDestination::isRecentCloudDownload() const {
  const QString url = QUrl::fromLocalFile(archivePath_).toString();
  for (const QVariant& v : UserDefaults::standard().arrayForKey("kRecentCloudFilesArray")) {
    const QVariantMap entry = v.toMap();
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      const QVariantList pair = it.value().toList();
      if (pair.size() > 1 && pair[1].toString() == url && !pair[0].toString().isEmpty()) return true;
    }
  }
  return false;
}

void OneClickDestination::initOcuSetting() {
  userSelectPath = UserDefaults::standard().stringForKey("prefsUserSelectFolderPath");
  kind = int(UserDefaults::standard().integerForKey("PrefsExtractFolderType"));
}

int OneClickDestination::indexOfTag(int tag) const {
  for (int i = 0; i < menu_.size(); ++i)
    if (menu_[i].tag == tag && !menu_[i].separator) return i;
  return -1;
}

int OneClickDestination::checkedTag() const {
  for (const MenuItem& m : menu_)
    if (m.checked) return m.tag;
  return SeparatorTag;
}

void OneClickDestination::uncheckAll() {
  for (MenuItem& m : menu_) m.checked = false;
}

void OneClickDestination::check(int tag) {
  const int i = indexOfTag(tag);
  if (i >= 0) menu_[i].checked = true;
}

void OneClickDestination::removeExtraItem() {
  if (menu_.size() > 1 && menu_[1].tag == ExtraTag) menu_.removeAt(1);
  if (!menu_.isEmpty() && menu_[0].tag == ExtraTag) menu_.removeAt(0);
}

void OneClickDestination::updateOcuSetting() {
  uncheckAll();
  const UserDefaults& d = UserDefaults::standard();
  switch (kind) {
    case LastUnzipFolder: {
      toolTip_ = QObject::tr("Unzip to the last unzip folder");
      removeExtraItem();
      check(LastUnzipFolderTag);
      const QString last = lastComponent(d.stringForKey("prefsLastUnzipFolderPath"));
      const QString cloud = d.stringForKey("prefsLastUnzipCloudName");
      if (!last.isEmpty() && last != "/") label_ = shownName(last);
      else label_ = cloud.isEmpty() ? QObject::tr("Last unzip folder") : cloud;
      image_ = "icon_location_folder";
      return;
    }
    case ArchiveFolder:
      toolTip_ = QObject::tr("Unzip to the open archive folder");
      check(ArchiveFolderTag);
      label_ = shownName(lastComponent(QFileInfo(archivePath_).absolutePath()));
      image_ = "icon_location_folder";
      return;
    case ChosenFolder: break;
    default: return;
  }
  toolTip_ = QObject::tr("Unzip to a location you specify");
  const QString name = lastComponent(userSelectPath);
  label_ = shownName(name);
  const QString cloudDrive = cloudDrivePath();
  if (userSelectPath == desktopPath()) {
    check(DesktopTag);
    image_ = "icon_location_desktop";
  } else if (userSelectPath == documentsPath()) {
    check(DocumentsTag);
    image_ = "icon_location_documents";
  } else if (userSelectPath == downloadsPath()) {
    check(DownloadsTag);
    image_ = "icon_location_downloads";
  } else if (!cloudDrive.isEmpty() && (userSelectPath == cloudDrive || userSelectPath + "/" == cloudDrive)) {
    check(CloudDriveTag);
    label_ = "iCloud Drive";
    image_ = "share-menu-icloud";
  } else {
    removeExtraItem();
    MenuItem extra;
    extra.tag = ExtraTag;
    extra.checked = true;
    const bool inCloudDrive = name == kCloudDriveComponent;
    extra.title = inCloudDrive ? QStringLiteral("iCloud Drive") : name;
    extra.image = inCloudDrive ? "share-menu-icloud" : "icon_location_folder";
    MenuItem separator;
    separator.tag = ExtraTag;
    separator.separator = true;
    menu_.insert(0, extra);
    menu_.insert(1, separator);
    image_ = extra.image;
  }
}

bool OneClickDestination::ocuPathSelectAction(int tag) {
  uncheckAll();
  if (tag == ChooseFolderTag) return true;
  if (tag < DesktopTag || tag > LastUnzipFolderTag) {
    if (tag == ExtraTag && !menu_.isEmpty() && menu_[0].tag == ExtraTag) menu_[0].checked = true;
    return false;
  }
  const QString paths[] = {desktopPath(), downloadsPath(), documentsPath(), cloudDrivePath(), QString(), QString()};
  removeExtraItem();
  kind = tag == ArchiveFolderTag ? ArchiveFolder : tag == LastUnzipFolderTag ? LastUnzipFolder : ChosenFolder;
  userSelectPath = paths[tag - DesktopTag];
  updateOcuSetting();
  return false;
}

void OneClickDestination::panelChoseFolder(const QString& folder) {
  kind = ChosenFolder;
  userSelectPath = QDir::cleanPath(folder);
  removeExtraItem();
  updateOcuSetting();
}

void OneClickDestination::panelCancelled() {
  needDoOcu = false;
  needSelectLastUnzipFolder = false;
  updateOcuSetting();
}

int OneClickDestination::checkIcloudForOcu() {
  const bool exists = cloudDriveExists();
  const int i = indexOfTag(CloudDriveTag);
  if (i >= 0) menu_[i].enabled = exists;
  if (exists || !userSelectPath.contains(kCloudDriveComponent) || menu_.isEmpty()) return SeparatorTag;
  uncheckAll();
  menu_[0].checked = true;
  return menu_[0].tag;
}

OneClickDestination::Plan OneClickDestination::oneClickUnzip() const {
  const UserDefaults& d = UserDefaults::standard();
  Plan plan;
  switch (kind) {
    case ChosenFolder:
      if (userSelectPath.contains(kCloudDriveComponent) && !cloudDriveExists()) plan.what = Plan::ShowPanel;
      else plan.path = userSelectPath;
      return plan;
    case LastUnzipFolder:
      plan.path = d.stringForKey("prefsLastUnzipFolderPath");
      plan.cloudName = d.stringForKey("prefsLastUnzipCloudName");
      if (!plan.cloudName.isEmpty()) {
        plan.what = Plan::Cloud;
        plan.cloudIdentifier = d.stringForKey("prefsLastUnzipCloudIdentifier");
      } else if (plan.path.isEmpty()) {
        plan.what = Plan::SelectLastUnzipFolder;
      }
      return plan;
    case ArchiveFolder:
      // The cloud folder of a downloaded archive is not known to this window: the panel asks.
      if (isRecentCloudDownload()) plan.what = Plan::ShowPanel;
      else plan.path = QFileInfo(archivePath_).absolutePath();
      return plan;
    default: plan.what = Plan::ShowPanel; return plan;
  }
}

QString OneClickDestination::deletingPathExtension(const QString& name) {
  const int dot = name.lastIndexOf('.');
  if (dot <= 0 || name == "..") return name;
  return name.left(dot);
}

namespace {
QString usableName(const QString& name) {
  return name.isEmpty() || name == "." || name == ".." ? QStringLiteral("Unzipped") : name;
}
}  // namespace

QString OneClickDestination::localFolderName(const QString& baseName) {
  return usableName(deletingPathExtension(lastComponent(baseName)));
}

QString OneClickDestination::cloudFolderName(const QString& baseName) { return usableName(baseName); }

OneClickDestination::LocalResult OneClickDestination::ocuToLocal(const QString& destination, const QString& baseName) {
  LocalResult r;
  const QStringList parts = destination.split('/');
  QString walked;
  for (int i = 0; i < parts.size(); ++i) {
    walked = i == 0 ? parts[0] : walked + "/" + parts[i];
    if (walked.isEmpty() || (i > 0 && parts[i].isEmpty())) continue;
    if (QFileInfo(walked).isDir()) continue;
    if (!QDir().mkdir(walked)) {
      r.failPath = QFileInfo(walked).path();
      return r;
    }
  }
  const QString target = destination + "/" + localFolderName(baseName);
  if (QFileInfo(target).isDir() || QDir().mkdir(target)) {
    r.ok = true;
    r.target = target;
    return r;
  }
  r.failPath = destination;
  return r;
}

}  // namespace quova

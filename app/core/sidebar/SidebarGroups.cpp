// The rules of the groups. URLs of local files are compared as QUrl values; a record's copy is its
// element [1] read as a URL.
#include "core/sidebar/SidebarGroups.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariantMap>
#include <algorithm>

#include "base/shell/ShellSettings.h"
#include "core/cloud/RecentCloudFiles.h"

namespace quova::SidebarGroups {

namespace {
// cleanPath drops a trailing slash first: "/a/b/" gives "b", where fileName() alone would give an
// empty string. The root still has no name, so favouriteRow titles it separately.
QString lastComponent(const QUrl& url) { return QFileInfo(QDir::cleanPath(url.toLocalFile())).fileName(); }
QString standard(QStandardPaths::StandardLocation where) { return QStandardPaths::writableLocation(where); }
}  // namespace

// Order of the result: open documents, last one first, then the recent documents in their given
// order, then recorded cloud copies in whatever room is left.
QList<QXSourceListItem> recentRows(const RecentSources& s) {
  QList<QUrl> list;
  for (const QString& path : s.recentDocuments) {
    // Tested against the list built so far, so a repeated path uses up no place.
    if (list.size() == kMaxRecent) break;
    const QUrl url = QUrl::fromLocalFile(path);
    if (!list.contains(url)) list << url;
  }
  for (const QString& path : s.openDocuments) {
    const QUrl url = QUrl::fromLocalFile(path);
    // An open document that is already listed keeps its place instead of moving to the front.
    if (path.contains("QuovaNewZipTempSubFolder") || list.contains(url)) continue;
    // Prepending ignores the limit, so the list may now be longer than kMaxRecent; the cut comes
    // when the rows are built, and drops entries from the end.
    list.prepend(url);
  }
  QList<QUrl> recorded;
  for (const QVariant& r : s.cloudRecords) recorded << QUrl(RecentCloudFiles::valuesOf(r).value(1));
  // Stray copies: temporary files sharing a name with another temporary file are kept only when recorded.
  if (!s.temporaryFolder.isEmpty()) {
    auto inTemp = [&](const QUrl& u) { return u.toLocalFile().contains(s.temporaryFolder); };
    auto nameOf = [](const QUrl& u) {
      const QString t = u.toString();
      return t.mid(t.lastIndexOf('/') + 1);
    };
    QList<QUrl> candidates;
    for (const QUrl& u : list) {
      if (!inTemp(u)) continue;
      // The count includes u itself, so 2 means one other temporary file has the name. With
      // 1/a.zip and 2/a.zip both become candidates; if only the second is recorded the first goes,
      // and if neither is, both go.
      const auto same = std::count_if(list.begin(), list.end(), [&](const QUrl& o) { return inTemp(o) && nameOf(o) == nameOf(u); });
      if (same >= 2) candidates << u;
    }
    // Removal waits until the candidates are complete: removing earlier would change the list
    // while it is iterated and lower the counts of the remaining namesakes.
    for (const QUrl& u : candidates)
      if (!recorded.contains(u)) list.removeAll(u);
  }
  for (const QUrl& u : recorded) {
    if (list.contains(u)) continue;
    // The list can already be over the limit here, hence a comparison by size and not by equality.
    if (list.size() > kMaxRecent - 1) break;
    list << u;
  }
  QList<QXSourceListItem> rows;
  for (const QUrl& u : list.mid(0, kMaxRecent)) {
    QXSourceListItem row(u);
    row.celltext = QFileInfo(u.toLocalFile()).fileName();
    row.itemImage = "SidebarGenericFolder";
    for (const QVariant& r : s.cloudRecords) {
      const QStringList v = RecentCloudFiles::valuesOf(r);
      // Either form of equality will do, the encoded text or the parsed URL. The first matching
      // record supplies the cloud fields.
      if (v.value(1) != u.toString(QUrl::FullyEncoded) && QUrl(v.value(1)) != u) continue;
      row.cloudName = v.value(0);
      row.entryId = RecentCloudFiles::keyOf(r);
      row.cloudAccountName = v.value(2);
      row.parentId = v.value(4);
      break;
    }
    rows << row;
  }
  return rows;
}

// Empty when the user has no passwd entry. The text is copied because getpwuid's result may be
// overwritten by a later call.
QString userName() {
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

QList<QXSourceListItem> placesRows() {
  auto row = [](const QString& path, const QString& title, const QString& image) {
    QXSourceListItem r(QUrl::fromLocalFile(path));
    r.celltext = title;
    r.itemImage = image;
    return r;
  };
  return {row(QDir::homePath(), userName(), "SidebarHomeFolder"),
          row(standard(QStandardPaths::DocumentsLocation), "Documents", "SidebarDocumentsFolder"),
          row(standard(QStandardPaths::DesktopLocation), "Desktop", "SidebarDesktopFolder"),
          row(standard(QStandardPaths::DownloadLocation), "Downloads", "SidebarDownloadsFolder")};
}

// Built from the library folder without checking that it exists, and cleaned so that favouriteRow
// can compare it as text.
QString iCloudDriveFolder() {
  const QString library = ShellSettings::libraryFolder();
  return library.isEmpty() ? QString() : QDir::cleanPath(library + "/Mobile Documents/com~apple~CloudDocs");
}

QXSourceListItem favouriteRow(const QUrl& url) {
  QXSourceListItem row(url);
  const QString path = QDir::cleanPath(url.toLocalFile());
  const QString icloud = iCloudDriveFolder();
  if (path == "/") {
    for (const SidebarVolume& v : SidebarVolumes::mounted())
      if (v.rootPath == "/") row.celltext = SidebarVolumes::title(v);
    // Reached when no mounted volume is the root, or when its title is empty.
    if (row.celltext.isEmpty()) row.celltext = SidebarVolumes::title({"/", {}, {}, true});
  } else if (!icloud.isEmpty() && path == icloud) {
    row.celltext = "iCloud Drive";
  } else {
    row.celltext = lastComponent(url);
  }
  const QString home = QDir::homePath();
  // The first match wins, so the order matters: if a standard location is the home folder itself,
  // the row gets the home image.
  const std::pair<QString, const char*> images[] = {
      {home, "SidebarHomeFolder"},
      {standard(QStandardPaths::DocumentsLocation), "SidebarDocumentsFolder"},
      {standard(QStandardPaths::DesktopLocation), "SidebarDesktopFolder"},
      {standard(QStandardPaths::DownloadLocation), "SidebarDownloadsFolder"},
      {standard(QStandardPaths::ApplicationsLocation), "SidebarApplicationsFolder"},
      {standard(QStandardPaths::MoviesLocation), "SidebarMoviesFolder"},
      {standard(QStandardPaths::MusicLocation), "SidebarMusicFolder"},
      {icloud, "SidebariCloud"},
      {standard(QStandardPaths::PicturesLocation), "SidebarPicturesFolder"},
      {"/", "SidebarExternalDisk"}};
  row.itemImage = "SidebarGenericFolder";
  // Only the folder itself matches; a subfolder of Documents keeps the generic image. Empty
  // entries, such as iCloud without a library folder, are skipped so that they can't match an
  // empty path.
  for (const auto& [folder, image] : images)
    if (!folder.isEmpty() && QDir::cleanPath(folder) == path) {
      row.itemImage = image;
      break;
    }
  return row;
}

QList<QXSourceListItem> deviceRows(const QList<SidebarVolume>& volumes) {
  QList<QXSourceListItem> rows;
  for (const SidebarVolume& v : volumes) {
    QXSourceListItem row(QUrl::fromLocalFile(v.rootPath));
    row.celltext = SidebarVolumes::title(v);
    row.itemImage = "SidebarExternalDisk";
    // A volume without a title gets no row.
    if (!row.celltext.isEmpty()) rows << row;
  }
  return rows;
}

QString accountTitle(const QString& cloudName, const QString& email) { return cloudName + "(" + email + ")"; }

// Descending and regardless of case: "b" comes before "A". Rows with equal titles keep their
// order.
void sortCloudRows(QList<QXSourceListItem>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const QXSourceListItem& a, const QXSourceListItem& b) {
    return a.celltext.toLower() > b.celltext.toLower();
  });
}

QString displayText(const QXSourceListItem& row, bool recentGroup, bool cloudSignedIn) {
  if (!recentGroup || row.cloudName.isEmpty()) return row.celltext;
  const QString suffix = cloudSignedIn ? row.cloudName : row.cloudAccountName;
  // Both values go in through one arg() call, so a "%2" inside a file name stays as it is. Signed
  // in, the suffix is the cloud's name, otherwise the account's.
  return suffix.isEmpty() ? row.celltext : QString("%1 (%2)").arg(row.celltext, suffix);
}

// The devices group, like an unknown one, has no title.
QString headerTitle(const QString& group) {
  if (group == kRecent) return "Recent Zip Files";
  if (group == kPlaces) return "Places";
  if (group == kCloud) return "Cloud Services";
  return {};
}

// The devices header, and the recent one while it has no rows, shrink to almost nothing; an empty
// places or cloud group keeps its full header.
double headerHeight(const QString& group, int rows) {
  if (group == kDevices || (group == kRecent && rows == 0)) return 0.1;
  return 16;
}

}  // namespace quova::SidebarGroups

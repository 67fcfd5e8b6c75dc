// The rules that fill the sidebar's groups, as tables: the recent archives (more than five, open ones
// first, an unsaved archive never listed, stray temporary copies), the "%@ (%@)" titles by sign-in
// state, the header heights, the volumes from an injected mount table and once from QStorageInfo, and
// the cloud rows' order.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUrl>

#include "core/cloud/RecentCloudFiles.h"
#include "core/sidebar/SidebarGroups.h"
#include "core/sidebar/SidebarVolumes.h"
#include "testsupport/QtPrinters.h"

using namespace quova;
namespace G = SidebarGroups;

namespace {

// A record is a map with one key, the entry id, whose value is a list read by position: index 0 is
// the cloud name, 1 the file as a URL string, 2 the account name and 4 the parent id. The row
// checks at the end of RecentArchives rely on this order.
QVariant record(const QString& entryId, const QStringList& values) { return QVariantMap{{entryId, values}}; }

// Keeps the order and any duplicates, so comparing the result with a list checks the sequence of
// the rows and not just which files are there.
QStringList paths(const QList<QXSourceListItem>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.fileUrl.toLocalFile();
  return out;
}

TEST(SidebarGroups, RecentArchives) {
  const QString tmp = "/tmp/qv-user";
  // The two copies share the name r.zip and differ only in the numbered folder, so only a record
  // that holds the full file URL can decide which one stays.
  const QString copyA = tmp + "/PickerDownloadAndUploadSubFolder/1/Dropbox/r.zip";
  const QString copyB = tmp + "/PickerDownloadAndUploadSubFolder/2/Dropbox/r.zip";
  const QVariantList recordedB{record("id:r", {"Dropbox", QUrl::fromLocalFile(copyB).toString(), "me@example.com", "NewDownload", "id:docs"})};
  const QVariantList recordedOther{record("id:o", {"OneDrive", QUrl::fromLocalFile("/c/o.zip").toString(), "o@example.com", "OldDownload", ""})};
  // RecentSources is filled by position: recent paths, open paths in the order they were opened,
  // the temporary folder, then the cloud records. In the first case /a/2.zip comes twice but takes
  // one place, so 1 to 5 fill the five rows and the record for /c/o.zip finds no room.
  struct Case {
    const char* name;
    G::RecentSources in;
    QStringList want;
  } cases[] = {
      {"seven recent, none open: the five most recent, no record added",
       {{"/a/1.zip", "/a/2.zip", "/a/2.zip", "/a/3.zip", "/a/4.zip", "/a/5.zip", "/a/6.zip", "/a/7.zip"}, {}, tmp, recordedOther},
       {"/a/1.zip", "/a/2.zip", "/a/3.zip", "/a/4.zip", "/a/5.zip"}},
      {"three open, five recent: the last opened on top, then the first two recent",
       {{"/r/1.zip", "/r/2.zip", "/r/3.zip", "/r/4.zip", "/r/5.zip"}, {"/o/a.zip", "/o/b.zip", "/o/c.zip"}, tmp, {}},
       {"/o/c.zip", "/o/b.zip", "/o/a.zip", "/r/1.zip", "/r/2.zip"}},
      {"an unsaved archive is never listed",
       {{"/r/1.zip"}, {tmp + "/QuovaNewZipTempSubFolder/x/Untitled.zip", "/o/a.zip"}, tmp, {}},
       {"/o/a.zip", "/r/1.zip"}},
      {"two temporary copies of one name: the recorded one stays",
       {{copyA, copyB, "/r/1.zip"}, {}, tmp, recordedB},
       {copyB, "/r/1.zip"}},
      {"a record fills a short list",
       {{"/r/1.zip"}, {}, tmp, recordedOther},
       {"/r/1.zip", "/c/o.zip"}},
  };
  for (const Case& c : cases) EXPECT_EQ(paths(G::recentRows(c.in)), c.want) << c.name;

  // The paths alone don't show that the surviving row also takes over its record's fields, so the
  // two copies are run again and the row itself is read.
  const auto rows = G::recentRows({{copyA, copyB}, {}, tmp, recordedB});
  // Must stop the test on a mismatch, since rows[0] is read next and an empty list has no such
  // element.
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].celltext, "r.zip");
  EXPECT_EQ(rows[0].itemImage, "SidebarGenericFolder");
  EXPECT_EQ(rows[0].cloudName, "Dropbox");
  EXPECT_EQ(rows[0].entryId, "id:r");
  EXPECT_EQ(rows[0].cloudAccountName, "me@example.com");
  EXPECT_EQ(rows[0].parentId, "id:docs");
}

TEST(SidebarGroups, TitlesAndHeaderHeights) {
  QXSourceListItem cloud(QUrl::fromLocalFile("/t/r.zip"));
  cloud.celltext = "r.zip";
  cloud.cloudName = "Dropbox";
  cloud.cloudAccountName = "me@example.com";
  QXSourceListItem local = cloud;
  local.cloudName.clear();
  QXSourceListItem noAccount = cloud;
  noAccount.cloudAccountName.clear();
  // A recent cloud row adds the service name when signed in and the account name when signed out.
  // Without a cloud name or, signed out, without an account, the bare text stays, with no empty
  // brackets. Outside the recent group nothing is added.
  const struct {
    const QXSourceListItem* row;
    bool recent, signedIn;
    const char* want;
  } titles[] = {{&cloud, true, true, "r.zip (Dropbox)"}, {&cloud, true, false, "r.zip (me@example.com)"},
                {&local, true, true, "r.zip"},           {&noAccount, true, false, "r.zip"},
                {&cloud, false, true, "r.zip"}};
  for (const auto& t : titles) EXPECT_EQ(G::displayText(*t.row, t.recent, t.signedIn), t.want);
  // Unlike the recent titles, the account title has no space before the bracket.
  EXPECT_EQ(G::accountTitle("Google Drive", "g@example.com"), "Google Drive(g@example.com)");

  // The height depends on the group as well as the row count: the recent group shrinks to 0.1 only
  // when empty, while the devices stay at 0.1 even with three rows, in line with their empty title
  // below.
  const struct {
    QString group;
    int rows;
    double height;
  } heights[] = {{G::kRecent, 0, 0.1}, {G::kRecent, 2, 16}, {G::kDevices, 3, 0.1}, {G::kPlaces, 4, 16}, {G::kCloud, 3, 16}};
  for (const auto& h : heights) EXPECT_DOUBLE_EQ(G::headerHeight(h.group, h.rows), h.height) << h.group.toStdString();
  EXPECT_EQ(G::headerTitle(G::kCloud), "Cloud Services");
  EXPECT_EQ(G::headerTitle(G::kDevices), "");
}

TEST(SidebarGroups, VolumesFromTheMountTable) {
  const QString user = G::userName();
  const QString home = QDir::homePath();
  // The lambda captures by value because it is kept as the volume source and called later, from
  // shown().
  SidebarVolumes::setSourceForTests([user, home] {
    return QList<SidebarVolume>{{"/", "", "overlay", true},
                                {"/proc", "", "proc", true},
                                {"/run/media/" + user + "/STICK", "STICK", "vfat", true},
                                {"/run/media/" + user + "/unlabelled", "", "exfat", true},
                                {"/dev/shm", "", "tmpfs", true},
                                {"/media/backup", "Backup", "ext4", false},
                                {"/srv/data", "data", "xfs", true},
                                {home + "/mnt/photos", "", "ext4", true},
                                {"/mnt/cd", "CD", "iso9660", true}};
  });
  QStringList titles;
  for (const auto& row : G::deviceRows(SidebarVolumes::shown())) {
    titles << row.celltext;
    EXPECT_EQ(row.itemImage, "SidebarExternalDisk");
  }
  // Five of the nine entries remain, in table order. The root is kept despite its overlay type and
  // is titled with the host name; a volume without a label takes the last part of its path, as
  // "unlabelled" and "photos" do. The proc and tmpfs entries, Backup with its false flag and
  // /srv/data are left out.
  EXPECT_EQ(titles, (QStringList{QSysInfo::machineHostName(), "STICK", "unlabelled", "photos", "CD"}));
  // Has to come before the next shown() call, which would otherwise return the injected table
  // again.
  SidebarVolumes::setSourceForTests({});

  // From the real mount table: "/" is there, and nothing of a pseudo file system.
  const auto shown = SidebarVolumes::shown();
  bool root = false;
  for (const auto& v : shown) {
    root = root || v.rootPath == "/";
    EXPECT_FALSE(v.fileSystemType == "proc" || v.fileSystemType == "tmpfs") << v.rootPath.toStdString();
  }
  EXPECT_TRUE(root);
  EXPECT_FALSE(QStorageInfo::mountedVolumes().isEmpty());
}

TEST(SidebarGroups, CloudRowsSortStablyDescending) {
  QList<QXSourceListItem> rows;
  for (const char* t : {"Linkora", "iCloud Drive", "Dropbox(b@x)", "Add Cloud", "OneDrive(o@x)", "Google Drive(g@x)",
                        "dropbox(B@x)", "Dropbox(a@x)"}) {
    QXSourceListItem r;
    r.celltext = t;
    rows << r;
  }
  rows[6].cloudAccountIdentifier = "second";  // equal to row 2 once lower-cased: stays after it
  G::sortCloudRows(rows);
  QStringList titles;
  for (const auto& r : rows) titles << r.celltext;
  // The order is descending on the lower-cased title. A case-sensitive comparison would put
  // "iCloud Drive" and "dropbox(B@x)" above "OneDrive(o@x)", because small letters sort after
  // capitals.
  EXPECT_EQ(titles, (QStringList{"OneDrive(o@x)", "Linkora", "iCloud Drive", "Google Drive(g@x)", "Dropbox(b@x)",
                                 "dropbox(B@x)", "Dropbox(a@x)", "Add Cloud"}));
}

TEST(SidebarGroups, PlacesAndFavouriteRows) {
  const auto places = G::placesRows();
  // Guards the fixed indexes up to 3 used below.
  ASSERT_EQ(places.size(), G::kStandardPlaces);
  EXPECT_EQ(places[0].celltext, G::userName());
  EXPECT_EQ(places[0].fileUrl, QUrl::fromLocalFile(QDir::homePath()));
  EXPECT_EQ(places[1].celltext, "Documents");
  EXPECT_EQ(places[2].celltext, "Desktop");
  EXPECT_EQ(places[3].celltext, "Downloads");
  EXPECT_EQ(places[3].itemImage, "SidebarDownloadsFolder");
  // A favourite is titled with the last part of its path, and its image follows from the path too:
  // the root gets the disk, the home folder its own image and an ordinary folder the generic one.
  EXPECT_EQ(G::favouriteRow(QUrl::fromLocalFile("/srv/projects")).celltext, "projects");
  EXPECT_EQ(G::favouriteRow(QUrl::fromLocalFile("/srv/projects")).itemImage, "SidebarGenericFolder");
  EXPECT_EQ(G::favouriteRow(QUrl::fromLocalFile("/")).itemImage, "SidebarExternalDisk");
  EXPECT_EQ(G::favouriteRow(QUrl::fromLocalFile(QDir::homePath())).itemImage, "SidebarHomeFolder");
}

}  // namespace

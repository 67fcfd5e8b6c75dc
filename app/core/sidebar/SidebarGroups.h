// How each sidebar group is filled, as functions of what it is filled from, so that each rule can be
// shown on its own: the five recent archives (open ones first, stray temporary copies dropped,
// recorded cloud archives after them), the four places and a favourite folder's row, the volumes, and
// the order and titles of the cloud rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/sidebar/QXSourceListItem.h"
#include "core/sidebar/SidebarVolumes.h"

namespace quova::SidebarGroups {

inline const QString kRecent = QStringLiteral("Recent Zip Files");
inline const QString kPlaces = QStringLiteral("Places");
inline const QString kDevices = QStringLiteral("SubgroupDevices");
inline const QString kCloud = QStringLiteral("SubgroupCloud");
constexpr int kMaxRecent = 5;
constexpr int kStandardPlaces = 4;

struct RecentSources {
  QStringList recentDocuments;  // most recent first
  QStringList openDocuments;    // in the document controller's order
  QString temporaryFolder;      // TemporaryFolders::directory()
  QVariantList cloudRecords;    // "kRecentCloudFilesArray"
};
QList<QXSourceListItem> recentRows(const RecentSources& sources);

// The login name of the real user (the password database's entry).
QString userName();
QList<QXSourceListItem> placesRows();
// A favourite folder's row: titled by its last component ("/" by the volume's title, "iCloud Drive"
// for that folder), its picture chosen by the folder it is.
QXSourceListItem favouriteRow(const QUrl& url);
// The iCloud Drive folder below the Library folder ("" when the Library folder is not set).
QString iCloudDriveFolder();

QList<QXSourceListItem> deviceRows(const QList<SidebarVolume>& volumes);

// "Dropbox(me@example.com)": the cloud's name and the account's e-mail, no blank between.
QString accountTitle(const QString& cloudName, const QString& email);
// Stable, strictly descending by lower-cased title ("Add Cloud" ends up last).
void sortCloudRows(QList<QXSourceListItem>& rows);
// The text a row shows: a recent cloud archive's title with the signed-in cloud's name or, signed out,
// the account's, as "%@ (%@)".
QString displayText(const QXSourceListItem& row, bool recentGroup, bool cloudSignedIn);
// The header's title and height (0.1 points stand for a header not shown).
QString headerTitle(const QString& group);
double headerHeight(const QString& group, int rows);
constexpr double kRowHeight = 26;

}  // namespace quova::SidebarGroups

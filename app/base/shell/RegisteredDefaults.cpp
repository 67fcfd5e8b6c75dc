// The cloud account list holds one record per service, each keeping only its service name under
// "QXCloudServiceName" (what a record keeps when it is stored), in display order.
#include "base/shell/RegisteredDefaults.h"

#include <QDir>
#include <QUrl>

#include "base/shell/PanelFolders.h"
#include "base/shell/ShellSettings.h"
#include "platform/UserDefaults.h"

namespace quova::RegisteredDefaults {

QVariantMap table() {
  QVariantMap t{
      {"prefsAutoOpenSingleZipContent", true}, {"prefsUpdateNotify", true},
      {"prefsDefaultFormat", 0},               {"prefsEncryptionMethod", 0},
      {"prefsReplaceItemsUnzipping", 0},       {"prefsNoUpdateRemindMe", true},
      {"prefsSupportDuplicateReference", true}, {"prefsShowAddCompleteDialog", true},
      {"prefsCheckForUpdateFrequency", 1},
  };
  const QString library = ShellSettings::libraryFolder();
  if (!library.isEmpty()) {
    t["PrefsNewFileSaveLocation"] =
        QUrl::fromLocalFile(QDir::cleanPath(library) + "/" + PanelFolders::kCloudDriveBasePath).toString();
  }
  QVariantList accounts;
  for (const char* name : {"Linkora", "Google Drive", "Dropbox", "OneDrive"})
    accounts << QVariantMap{{"QXCloudServiceName", QString::fromLatin1(name)}};
  t["prefsCloudServiceAccountList"] = accounts;
  return t;
}

void registerAll() { UserDefaults::standard().registerDefaults(table()); }

}  // namespace quova::RegisteredDefaults

// The registered user defaults: a fresh store reads every registered value and writes nothing; the
// save location is registered only when a Library folder is set; a user value hides a registered one and
// deleting it restores it.
#include <gtest/gtest.h>

#include <QFile>

#include "base/shell/RegisteredDefaults.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"

using namespace quova;

namespace {

struct FreshStore {
  // The test environment seeds a settings file (a program it starts is past its first run); a fresh
  // store starts without one.
  FreshStore() {
    QFile::remove(UserDefaults::standardPath());
    UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
  }
  ~FreshStore() { UserDefaults::setStandard(nullptr); }
  UserDefaults& d() { return UserDefaults::standard(); }
};

}  // namespace

TEST(RegisteredDefaults, AFreshStoreReadsEveryRegisteredValueAndWritesNothing) {
  FreshStore s;
  RegisteredDefaults::registerAll();
  const struct { const char* key; int value; } values[] = {
      {"prefsAutoOpenSingleZipContent", 1}, {"prefsUpdateNotify", 1},        {"prefsDefaultFormat", 0},
      {"prefsEncryptionMethod", 0},         {"prefsReplaceItemsUnzipping", 0}, {"prefsNoUpdateRemindMe", 1},
      {"prefsSupportDuplicateReference", 1}, {"prefsShowAddCompleteDialog", 1}, {"prefsCheckForUpdateFrequency", 1},
  };
  for (const auto& v : values) {
    EXPECT_TRUE(s.d().contains(v.key)) << v.key;
    EXPECT_EQ(s.d().integerForKey(v.key), v.value) << v.key;
  }
  QStringList names;
  for (const QVariant& record : s.d().arrayForKey("prefsCloudServiceAccountList"))
    names << record.toMap().value("QXCloudServiceName").toString();
  EXPECT_EQ(names, (QStringList{"Linkora", "Google Drive", "Dropbox", "OneDrive"}));
  EXPECT_FALSE(s.d().contains("PrefsNewFileSaveLocation"));  // no Library folder set
  s.d().synchronize();
  EXPECT_FALSE(QFile::exists(UserDefaults::standardPath()));
}

TEST(RegisteredDefaults, TheSaveLocationIsTheCloudDriveFolderOfASetLibraryFolder) {
  FreshStore s;
  s.d().setObject("QuovaLibraryFolder", "/home/u/Library");
  RegisteredDefaults::registerAll();
  EXPECT_EQ(s.d().urlForKey("PrefsNewFileSaveLocation").toLocalFile(), "/home/u/Library/Mobile Documents/com~apple~CloudDocs/");
  EXPECT_FALSE(s.d().hasUserValue("PrefsNewFileSaveLocation"));
}

TEST(RegisteredDefaults, DeletingAUserValueRestoresTheRegisteredOne) {
  FreshStore s;
  RegisteredDefaults::registerAll();
  s.d().setBool("prefsShowAddCompleteDialog", false);
  s.d().setInteger("prefsEncryptionMethod", 2);
  EXPECT_FALSE(s.d().boolForKey("prefsShowAddCompleteDialog"));
  EXPECT_EQ(s.d().integerForKey("prefsEncryptionMethod"), 2);
  s.d().removeObject("prefsShowAddCompleteDialog");
  s.d().removeObject("prefsEncryptionMethod");
  EXPECT_TRUE(s.d().boolForKey("prefsShowAddCompleteDialog"));
  EXPECT_EQ(s.d().integerForKey("prefsEncryptionMethod"), 0);
}

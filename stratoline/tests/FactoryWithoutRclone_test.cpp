// Without rclone on PATH the factory keeps local-folder services below Quova/Clouds of the XDG data
// folder: Linkora always, the other clouds only with a client.
#include <stratoline/CloudServiceFactory.h>
#include <stratoline/LocalFolderService.h>

#include "AsyncSupport.h"
#include "testsupport/QvTestEnv.h"

using namespace Stratoline;
using namespace qvtest;

TEST(StratolineFactoryWithoutRclone, LocalFoldersBelowTheXdgDataFolder) {
  TempDir dir;
  EnvScope env;
  std::filesystem::create_directories(dir / "empty-bin");
  env.Set("PATH", dir / "empty-bin");
  env.Set("XDG_DATA_HOME", dir / "data");
  ASSERT_FALSE(CloudServiceFactory::rcloneAvailable());
  auto linkora = std::dynamic_pointer_cast<LocalFolderService>(CloudServiceFactory::sharedService(CloudKind::Linkora));
  ASSERT_TRUE(linkora);
  EXPECT_EQ(linkora->accountFolder(), dir / "data/Quova/Clouds/Linkora/shared");
  EXPECT_EQ(linkora->className(), "LinkoraService");
  EXPECT_FALSE(CloudServiceFactory::newService(CloudKind::GoogleDrive, "ann"));
  CloudServiceFactory::enableService(CloudKind::GoogleDrive, "id", "secret");
  auto drive = std::dynamic_pointer_cast<LocalFolderService>(CloudServiceFactory::newService(CloudKind::GoogleDrive, "ann"));
  ASSERT_TRUE(drive);
  EXPECT_EQ(drive->accountFolder(), dir / "data/Quova/Clouds/GoogleDrive/ann");
  EXPECT_FALSE(CloudServiceFactory::newService(CloudKind::GoogleDrive, "../x"));
}

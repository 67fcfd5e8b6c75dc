// The cloud tests' window: a loaded document in a view controller over recording collaborators, with
// the cloud registry emptied before and after. closeWindow() waits for the document's work, lets the
// view controller and the document go and empties the registry; each test's tear-down calls it first.
// CloudAccountWindowTest adds a local-folder account.
#pragma once

#include "ControllerRig.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/doubles/RecordingWindowHost.h"

namespace qvwin {

class CloudWindowTest : public WindowTest {
 protected:
  std::unique_ptr<quova::QXZipArchive> doc = std::make_unique<quova::QXZipArchive>();
  std::shared_ptr<quova::RecordingWindowHost> c = std::make_shared<quova::RecordingWindowHost>();
  std::shared_ptr<quova::QXZipArchiveViewController> vc;

  void SetUp() override {
    WindowTest::SetUp();
    quova::QXSingletonCloudServiceDictionary::getInstance().reset();
  }
  void TearDown() override {
    closeWindow();
    WindowTest::TearDown();
  }
  // The file loaded into the document (a new one after the first), shown by a new view controller.
  void open(const QString& file, const QString& type = "zip") {
    if (vc) {
      vc.reset();
      doc = std::make_unique<quova::QXZipArchive>();
    }
    Load(*doc, file, type);
    vc = std::make_shared<quova::QXZipArchiveViewController>(doc.get(), c);
    doc->setDelegate(vc);
    vc->setUp();
    QCoreApplication::processEvents();
  }
  void closeWindow() {
    if (doc) {
      EXPECT_TRUE(WaitFor([&] { return !doc->isBusy(); }, 60000));
    }
    vc.reset();
    doc.reset();
    QCoreApplication::processEvents();
    quova::QXSingletonCloudServiceDictionary::getInstance().reset();
  }
};

// The same with a signed-in local-folder "Dropbox" account "acc1" over the test's "account" folder.
class CloudAccountWindowTest : public CloudWindowTest {
 protected:
  std::shared_ptr<Stratoline::LocalFolderService> dropbox;

  void SetUp() override {
    CloudWindowTest::SetUp();
    dropbox = Stratoline::LocalFolderService::create({path("account").toStdString(), "acc1", "Dropbox", true});
  }
  void TearDown() override {
    closeWindow();
    dropbox.reset();
    WindowTest::TearDown();
  }
};

}  // namespace qvwin

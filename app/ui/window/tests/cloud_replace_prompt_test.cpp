// The replace prompt of an upload into a local-folder "Dropbox" account, as the archive window shows it:
// one file whose name is taken asks in single-file mode (no apply-to-all, no don't-replace) and Replace
// puts the new bytes in place; two files, one of them taken, ask in multiple-file mode and Don't Replace
// keeps the cloud's file while the other goes up. Both windows are saved as screens.
#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>

#include "core/documents/QXReplaceWindowController.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "core/window/tests/CloudWindowFixture.h"
#include "testsupport/Screens.h"
#include "ui/window/WindowOperationPrompts.h"

using namespace quova;

namespace {

class CloudReplacePrompt : public qvwin::CloudAccountWindowTest {
 protected:
  struct Shown {
    bool asked = false;
    bool applyAllShown = true, dontReplaceShown = true;
    QString caption, detail;
  };
  // Uploads the local item into the account's root through the window's prompts; the prompt is answered
  // with the button and saved as the screen.
  Shown upload(const QStringList& files, const char* button, const QString& screen) {
    Shown shown;
    prompter.expect(PromptStep{"dialog", "ReplaceFileWindow", button, [&](QDialog* d) {
                                 auto* w = static_cast<QXReplaceWindowController*>(d);
                                 shown.asked = true;
                                 shown.applyAllShown = !w->applyAllButton()->isHidden();
                                 shown.dontReplaceShown = !w->dontReplaceButton()->isHidden();
                                 shown.caption = w->captionText()->text();
                                 shown.detail = w->detailText()->text();
                                 qvtest::SaveScreens(d, screen);
                               }});
    QList<PickerItemRef> items;
    for (const QString& f : files) items << PickerItemRef::initWithLocalPath(f, false);
    auto op = std::make_shared<QXUploadToCloudOperation>(doc.get(), items, PickerItemRef::initWithCloudService(dropbox));
    op->setDelegate(doc->delegate());
    doc->performOperation(op);
    EXPECT_TRUE(qvwin::WaitFor([&] { return op->isFinished() && !doc->isBusy(); }, 60000));
    for (const auto& f : op->failedItems()) ADD_FAILURE() << "failed " << f.code;
    EXPECT_EQ(prompter.remaining(), 0u);
    return shown;
  }
  static QByteArray sha256(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex() : QByteArray();
  }
};

TEST_F(CloudReplacePrompt, OneFileAsksInSingleFileModeTwoFilesInMultipleFileMode) {
  open(makeZip("a.zip"));
  // The prompt windows the archive window gives its view.
  vc->setOperationPrompts(std::make_unique<WindowOperationPrompts>());
  qvwin::WriteFile(path("account/report.txt"), "the cloud's report");
  qvwin::WriteFile(path("local/report.txt"), "the new report");
  const QString uploading = "An item named \"report.txt\" already exists in this location. Do you want to replace it with the one you're uploading?";

  const Shown one = upload({path("local/report.txt")}, "0", "cloud-upload-replace-one-file");
  EXPECT_TRUE(one.asked);
  EXPECT_FALSE(one.applyAllShown);
  EXPECT_FALSE(one.dontReplaceShown);
  EXPECT_EQ(one.caption, "Duplicate file found");
  EXPECT_EQ(one.detail, uploading);
  EXPECT_EQ(sha256(path("account/report.txt")), sha256(path("local/report.txt")));

  // Two files, one of whose names is taken.
  qvwin::WriteFile(path("two/report.txt"), "a newer report");
  qvwin::WriteFile(path("two/new.txt"), "new");
  const QByteArray kept = sha256(path("account/report.txt"));
  const Shown many = upload({path("two/report.txt"), path("two/new.txt")}, "1", "cloud-upload-replace-many-files");
  EXPECT_TRUE(many.asked);
  EXPECT_TRUE(many.applyAllShown);
  EXPECT_TRUE(many.dontReplaceShown);
  EXPECT_EQ(many.caption, "Duplicate file found");
  EXPECT_EQ(many.detail, uploading);
  EXPECT_EQ(sha256(path("account/report.txt")), kept);
  EXPECT_EQ(sha256(path("account/new.txt")), sha256(path("two/new.txt")));
}

}  // namespace

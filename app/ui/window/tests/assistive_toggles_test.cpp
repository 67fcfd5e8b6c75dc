// An assistive tool toggles a check box or a checkable button without clicking it. Every checkable
// control of the archive window (the action pane's options, the toolbar's view segments, the zip bar's
// Burn, the files pane's view buttons) takes that toggle as it takes a click: the same window, once
// clicked and once toggled, shows the same and has told its collaborators the same.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>

#include "ArchiveWindowFixture.h"
#include "testsupport/AccessibleToggles.h"
#include "testsupport/doubles/RecordingWindowHost.h"

using namespace quova;

namespace {

class AssistiveToggles : public qvwin::ArchiveWindowTest {};

// A window over its own document and collaborators, as a fresh one opens.
struct OwnWindow {
  std::unique_ptr<QXZipArchive> doc = std::make_unique<QXZipArchive>();
  std::shared_ptr<RecordingWindowHost> collaborators = std::make_shared<RecordingWindowHost>();
  std::unique_ptr<QXZipArchiveWindow> window;
  ~OwnWindow() {
    qvwin::WaitFor([&] { return !doc->isBusy(); });
    window.reset();
    QCoreApplication::processEvents();
  }
};

}  // namespace

TEST_F(AssistiveToggles, EveryCheckableControlOfTheArchiveWindowTakesAToggleAsAClick) {
  const QString zip = makeZip();
  std::shared_ptr<OwnWindow> current;
  qvtest::ToggleSweep sweep;
  sweep.make = [&] {
    current.reset();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    auto own = std::make_shared<OwnWindow>();
    Load(*own->doc, zip);
    own->window = std::make_unique<QXZipArchiveWindow>(own->doc.get(), own->collaborators);
    own->window->resize(1100, 650);
    own->window->show();
    QCoreApplication::processEvents();
    own->window->archiveViewController()->updateView();
    QCoreApplication::processEvents();
    current = own;
    return qvtest::MadeWindow{own, own->window.get()};
  };
  sweep.state = [&] {
    QXZipArchiveViewController* vc = current->window->archiveViewController();
    const ActionPaneState& s = current->collaborators->actionPane;
    return current->collaborators->calls +
           QStringList{QString("view type %1").arg(vc->viewType()),
                       QString("options %1%2%3%4").arg(s.needEncrypt).arg(s.needResizePhotos).arg(s.needConvertImage)
                           .arg(s.needAddWatermark)};
  };
  const int compared = qvtest::ExpectTogglesActAsClicks(sweep);
  // the four options, the five view segments of the toolbar and of the files pane, Burn
  EXPECT_GE(compared, 15);
  current.reset();
}

TEST_F(AssistiveToggles, AnOptionToggledInTheActionPaneIsTakenByTheNextAdd) {
  open(makeZip());
  auto* encrypt = window->findChild<QCheckBox*>("encryptCheckBox");
  ASSERT_NE(encrypt, nullptr);
  qvtest::ToggleAccessibly(encrypt);
  EXPECT_TRUE(encrypt->isChecked());
  EXPECT_TRUE(c->actionPane.needEncrypt);
  qvtest::ToggleAccessibly(encrypt);
  EXPECT_FALSE(c->actionPane.needEncrypt);
}

// The job wizard tests' fixture: fresh defaults with a new-archives folder, the scripted prompter and
// panels, a fake clock from a Thursday evening, the recording scheduler and a recording wizard host.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QButtonGroup>
#include <QDir>
#include <QFontDialog>
#include <QSlider>
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include "core/backup/BackupJobFile.h"
#include "core/backup/BackupWizardHost.h"
#include "platform/Clock.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/RecordingScheduler.h"
#include "testsupport/doubles/RecordingWizardHost.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/backup/BackupScheduleWindow.h"
#include "ui/backup/BackupWatermarkWindow.h"
#include "ui/backup/QXBackupFilterWindowController.h"
#include "ui/backup/QXBackupWindowController.h"

namespace qvbackup {

using namespace quova;
using namespace std::chrono_literals;

// Runs wizard tests against replaced process-wide services: defaults, prompter, panels, clock and
// scheduler. SetUp points the shared slots at this fixture's members and TearDown clears them
// before those members are destroyed. A test scripts its answers first and then drives the wizard.
// A derived fixture that overrides either method must call this one's, first in SetUp and last in
// TearDown.
class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    UserDefaults::standard().setUrl("PrefsNewFileSaveLocation", QUrl::fromLocalFile(QDir::homePath() + "/Archives"));
    // ADD_FAILURE is non-fatal: a complaint from the prompter fails the test but lets it run on.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    Panels::setShared(&panels);
    Clock::setShared(&clock);
    Scheduler::setShared(&scheduler);
  }
  void TearDown() override {
    // Prompts that a test scripted but the wizard never raised fail it here.
    EXPECT_EQ(prompter.remaining(), 0u);
    Scheduler::setShared(nullptr);
    Clock::setShared(nullptr);
    Panels::setShared(nullptr);
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  void addItems(QXBackupWindowController& w, const QStringList& paths) {
    // The answer must be queued before addItemsFromLocal() asks for it.
    panels.answer(PanelResult{true, paths, {}});
    w.addItemsFromLocal();
  }
  QString writeJob(const BackupJobSettings& job) {
    const QString path = QDir::homePath() + "/Edited.qjf";
    QFile f(path);
    // Not ASSERT_TRUE, whose bare return does not compile in a function returning QString. The
    // file is closed when f goes out of scope, before the caller uses the path.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(BackupJobFile::generate(job));
    return path;
  }
  ScriptedPrompter prompter;
  ScriptedPanels panels;
  FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(21, 7, 9))};
  RecordingScheduler scheduler;
  RecordingWizardHost host;
};

template <class T>
T* child(QWidget* w, const char* name) {
  // Null when either the object name or the type T does not match; the failure is recorded and
  // null is still returned.
  T* c = w->findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}


}  // namespace qvbackup

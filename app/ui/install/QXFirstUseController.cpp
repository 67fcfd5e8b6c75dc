// The page's window is the dialog "firstUse": accepting it is "Set Up", rejecting it "Not Now".
#include "ui/install/QXFirstUseController.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include <QDir>

#include "core/install/HTMLViewBundle.h"
#include "core/install/QXAppSetup.h"
#include "core/install/WelcomePage.h"
#include "platform/StringsTable.h"
#include "platform/UserDefaults.h"
#include "ui/common/QXHTMLWindow.h"

namespace quova {

QUrl QXFirstUseController::contentURL() const {
  // An empty path from the bundle makes an empty URL, which is not a local file, so the base's
  // htmlContent() returns empty text without trying to read.
  return QUrl::fromLocalFile(HTMLViewBundle::pathForResource("index.html", htmlPath()));
}

QString QXFirstUseController::htmlContent() const {
  const QString target = QXAppSetup::appSetup().pathToAppInApplicationsFolder();
  const QString home = QDir::homePath();
  if (QXAppSetup::appSetup().installsForEveryUser())
    return WelcomePage::fillTemplate(QXHTMLViewController::htmlContent(),
                                     {target + " for every user of this computer, which asks for an administrator's password",
                                      "The copy is made with administrator rights; the rest is changed in your home folder only."});
  // The slash in the test keeps a neighbour of the home folder whole: with home /home/me,
  // /home/me/.local/opt/Quova shows as ~/.local/opt/Quova, while /home/media/Quova stays as it is.
  const QString shown = target.startsWith(home + "/") ? "~" + target.mid(home.size()) : target;
  return WelcomePage::fillTemplate(QXHTMLViewController::htmlContent(),
                                   {"your own programs folder (" + shown + ")", "Nothing is changed outside your home folder, and"});
}

QWidget* QXFirstUseController::makeAccessoryView() {
  auto* view = new QWidget;
  view->setObjectName("FirstUseView");
  auto* row = new QHBoxLayout(view);
  auto* ask = new QCheckBox(StringsTable::localized("Ask me next time"), view);
  ask->setObjectName("askMeNextTime");
  ask->setChecked(askMeNextTime());
  // Connected after setChecked(), so showing the stored answer does not write it back; from here a
  // toggle is stored at once, whichever button closes the page later.
  QObject::connect(ask, &QCheckBox::toggled, [](bool on) { setAskMeNextTime(on); });
  auto* skip = new QPushButton(StringsTable::localized("Not Now"), view);
  skip->setObjectName("skipThisStep");
  auto* setUp = new QPushButton(StringsTable::localized("Set Up"), view);
  setUp->setObjectName("setup");
  setUp->setDefault(true);
  row->addWidget(ask);
  row->addStretch();
  row->addWidget(skip);
  row->addWidget(setUp);
  // window_ is set only while presentModalWindow() runs, hence the null check. With view as the
  // context, the connection ends when the view is destroyed.
  QObject::connect(skip, &QPushButton::clicked, view, [this] { if (window_) window_->reject(); });
  QObject::connect(setUp, &QPushButton::clicked, view, [this] { if (window_) window_->accept(); });
  return view;
}

void QXFirstUseController::prepareWindow(QXHTMLWindow* window) {
  // The base loads the page through the virtual htmlContent(), so the text it sets already names
  // the place.
  QXHTMLViewController::prepareWindow(window);
  // The window shows no title; an assistive tool still names it.
  window->setAccessibleName(StringsTable::localized("Set Up Quova"));
}

bool QXFirstUseController::askMeNextTime() {
  const QVariant v = UserDefaults::standard().object("firstUseAskMeNextTime");
  // An invalid QVariant also converts to false, so a missing value has to be told from a stored
  // false; nothing stored counts as yes.
  return v.isValid() ? v.toBool() : true;
}

void QXFirstUseController::setAskMeNextTime(bool ask) {
  UserDefaults::standard().setBool("firstUseAskMeNextTime", ask);
  UserDefaults::standard().synchronize();
}

void QXFirstUseController::present() {
  // The window is made here so that the prompter knows it by name.
  if (presentModalWindow() == QDialog::Accepted) setup();
}

// True means that the installation succeeded and the launch was handed over as a callback, not
// that the copy is already running.
bool QXFirstUseController::setup() {
  QXAppSetup& s = QXAppSetup::appSetup();
  if (!s.installInApplications()) return false;
  // The copy starts once the service menus are in place.
  s.setInstallInfo([] { QXAppSetup::appSetup().launchInstalledAppAndTerminate(); });
  return true;
}

}  // namespace quova

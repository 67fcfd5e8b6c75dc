// "quova://openFromCloud" opens the default share service's cloud, Linkora when none is set.
#include "program/controller/QXWelcomeController.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QTextBrowser>

#include "base/shell/TextUtilities.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/install/WelcomePage.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "platform/UserDefaults.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/QXDocumentController.h"
#include "ui/common/QXHTMLWindow.h"

namespace quova {

// Builds a page from the document controller's recent archives, shows it in a modeless window, and
// turns a clicked link into a command on that controller. presentModelessWindow goes through
// forceWebViewReload, which makes a new window, and prepareWindow wires its clicks to linkClicked.
// A recent link carries an index and a name, and both are checked against the list as it stands at
// the click, since the list can change while the page shows. The one instance lives until the
// program exits, so the handlers may hold it.
QXWelcomeController& QXWelcomeController::welcomeController() {
  static QXWelcomeController controller;
  return controller;
}

// With nothing stored the window shows; an invalid variant would read as false, so that case is
// tested first.
bool QXWelcomeController::shouldShowWelcomeWindowOnStartup() {
  const QVariant v = UserDefaults::standard().object("prefsShowWelcomeOnStart");
  return v.isValid() ? v.toBool() : true;
}

QString QXWelcomeController::htmlContent() const {
  QXDocumentController* controller = QXDocumentController::shared();
  const QStringList recent = controller != nullptr ? controller->recentDocuments() : QStringList();
  QFont font("Lucida Grande");
  font.setPointSize(15);
  const QFontMetrics metrics(font);
  return WelcomePage::htmlContent(recent, [metrics](const QString& title) { return TextUtilities::middleTruncate(title, 200, metrics); });
}

QWidget* QXWelcomeController::makeAccessoryView() {
  auto* view = new QWidget;
  view->setObjectName("WelcomeView");
  auto* row = new QHBoxLayout(view);
  auto* show = new QCheckBox(StringsTable::localized("Show this window when Quova starts"), view);
  show->setObjectName("showWelcomeOnStart");
  show->setChecked(shouldShowWelcomeWindowOnStartup());
  // Connected after setChecked, so that building the box writes nothing and an unset preference
  // stays unset until the user clicks.
  QObject::connect(show, &QCheckBox::toggled, [](bool on) { UserDefaults::standard().setBool("prefsShowWelcomeOnStart", on); });
  row->addWidget(show);
  row->addStretch();
  return view;
}

void QXWelcomeController::prepareWindow(QXHTMLWindow* window) {
  QXHTMLViewController::prepareWindow(window);
  window->setWindowTitle(StringsTable::localized("Welcome to Quova"));
  QObject::connect(window, &QXHTMLWindow::linkClicked, window, [this](const QUrl& url) { linkClicked(url); });
}

// Disabling also takes down a window that shows; enabling opens none, so presentModelessWindow has
// to be called again.
void QXWelcomeController::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) closeWindow();
}

bool QXWelcomeController::isVisible() const { return current_ && current_->isVisible(); }

void QXWelcomeController::presentModelessWindow() {
  if (enabled_ && !isVisible()) forceWebViewReload();
}

void QXWelcomeController::forceWebViewReload() {
  // A recent link that fails its check comes here from inside the old window's own signal, so that
  // window is deleted once control is back in the event loop; deleting it at once would destroy
  // the sender while it still emits.
  if (current_) current_->deleteLater();
  auto* window = new QXHTMLWindow;
  // A window the user closes deletes itself, and the QPointer current_ then turns null, which
  // isVisible tests for.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(dialogName());
  window->setModal(false);
  current_ = window;
  window_ = window;
  window->setAccessoryView(makeAccessoryView());
  prepareWindow(window);
  // In front of the windows the launch made, with the focus: the window manager grants the
  // activations in the order they were asked for, after the windows appear.
  window->show();
  window->raise();
  window->activateWindow();
}

void QXWelcomeController::closeWindow() {
  if (current_) {
    // Deletion waits for the event loop, so the window is hidden first to vanish at once.
    current_->hide();
    current_->deleteLater();
  }
  current_ = nullptr;
  window_ = nullptr;
}

void QXWelcomeController::linkClicked(const QUrl& url) {
  QXDocumentController* controller = QXDocumentController::shared();
  if (controller == nullptr) return;
  const WelcomePage::ParsedLink link = WelcomePage::parse(url.toString(QUrl::FullyEncoded));
  switch (link.kind) {
    case WelcomePage::Link::New: controller->newDocument(); break;
    case WelcomePage::Link::Email: controller->newArchiveAndEmail(); break;
    case WelcomePage::Link::Open: controller->openDocument(); break;
    case WelcomePage::Link::OpenFromCloud: {
      QString cloud = QXSingletonCloudServiceDictionary::getCloudServiceName(
          QXSingletonCloudServiceDictionary::getInstance().getDefaultCloudService());
      if (cloud.isEmpty()) cloud = "Linkora";
      controller->cloud().openDocumentFromCloud(cloud, QString());
      break;
    }
    case WelcomePage::Link::Recent: openRecentArchiveAtIndex(link.index, link.name); break;
    case WelcomePage::Link::None: break;
  }
}

void QXWelcomeController::openRecentArchiveAtIndex(int index, const QString& name) {
  QXDocumentController* controller = QXDocumentController::shared();
  const QStringList recent = controller != nullptr ? controller->recentDocuments() : QStringList();
  // Without a controller the list is empty and no index passes, so the open below needs no null
  // check. With two archives left, a link with index 2 fails, as 2 < 2 is false; index 1 passes
  // only if its name still matches, and an empty name skips that test.
  const bool inList = index >= 0 && index < recent.size();
  if (!inList || (!name.isEmpty() && WelcomePage::linkForRecent(index, recent[index]).section('/', -1) != name)) {
    Prompter::shared().runAlert({StringsTable::localized("Could not open archive."),
                                 StringsTable::localized("The selected archive was recently moved or deleted."),
                                 {StringsTable::localized("OK")}});
    forceWebViewReload();
    return;
  }
  QString error;
  if (controller->openDocumentWithContentsOfURL(recent[index], true, &error) == nullptr) {
    if (error.isEmpty()) error = StringsTable::localized("Could not open archive.");
    Prompter::shared().runAlert({error, QString(), {}, AlertRequest::Style::Critical});
  }
}

}  // namespace quova

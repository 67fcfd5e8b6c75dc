// The quova program: either hands its request (the files to open, or a bare start)
// to the instance already running for this user and ends, or becomes that instance: it runs the launch
// sequence with the files of its command line (the log opens then) and serves later requests until it quits.
// Usage: quova [FILE...] | quova --url URL | quova --script COMMAND ... (see ScriptInvocation)
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <utility>

#include "base/analytics/QXTallyportHelper.h"
#include "base/shell/QXLogger.h"
#include "core/documents/DocumentStrings.h"
#include "platform/Clock.h"
#include "platform/InstanceChannel.h"
#include "platform/Prompter.h"
#include "platform/ScheduleGuard.h"
#include "platform/UserDefaults.h"
#include "program/controller/ApplicationAssembly.h"
#include "program/controller/ProgramShellHost.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/QXWelcomeController.h"
#include "program/script/ProgramUsage.h"
#include "program/script/ScriptHost.h"
#include "program/script/ScriptInvocation.h"
#include "program/script/ScriptServer.h"
#include "qvengine/QvEngineShutdown.h"
#ifdef QUOVA_TEST_HOOKS
#include "testsupport/doubles/ScriptedPrompter.h"
#endif

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminateSignal(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// Says once, through the prompter (a headless run writes it to standard error), that the settings could
// not be read: now, or when a later reading fails. The run goes on with the settings in memory.
void tellWhenSettingsCannotBeRead(bool now) {
  using namespace quova;
  UserDefaults& store = UserDefaults::standard();
  const auto tell = [&store] {
    static bool told = false;
    if (std::exchange(told, true)) return;
    Prompter::shared().beginAlertSheet(
        nullptr,
        {"Quova could not read its settings.",
         store.readFailure() + " Quova goes on with its default settings and leaves the file as it is; changes "
                               "to the settings are not saved until Quova is started again.",
         {}},
        [](int) {});
  };
  if (store.readFailure().isEmpty()) QObject::connect(&store, &UserDefaults::readFailed, tell);
  else if (now) tell();
  else QTimer::singleShot(0, tell);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quova;
  // A schedule's guard decides and ends without reaching any instance.
  if (auto status = ScheduleGuard::answer(argc, argv, Clock::shared())) return *status;
  if (auto status = ProgramUsage::answerBeforeApplication(argc, argv)) return *status;
  // A script command goes to the running instance; when none runs, this process becomes a headless one.
  ScriptInvocation script;
  const bool scriptCall = ScriptInvocation::isScript(argc, argv);
  if (scriptCall) {
    if (auto status = script.runBeforeApplication(argc, argv)) return *status;
    qputenv("QT_QPA_PLATFORM", script.headlessPlatform());
  }
  // The analytics library's hidden web page shares the GL contexts, which is set before the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quova");
  QApplication::setOrganizationName("Quova");
  QApplication::setApplicationVersion(QUOVA_VERSION);
  // The window manager matches the windows to the desktop entry (its name and icon) by this name.
  QGuiApplication::setDesktopFileName("quova");
  QApplication::setQuitOnLastWindowClosed(false);

  QStringList files;
  QString url;
  const QStringList args = QApplication::arguments().mid(1);
  for (qsizetype i = 0; i < args.size() && !scriptCall; ++i) {
    if (args[i] == "--url" && i + 1 < args.size()) url = args[++i];
    else if (args[i] == "--") files += args.mid(i + 1), i = args.size();
    else files << args[i];
  }

  InstanceChannel channel;
  QString error;
  // An update started from outside the installed location is not handed over: it runs beside the
  // running instance so that its start-up can say that Quova must be closed first.
  bool besideRunningInstance = false;
  if (!channel.listen(&error)) {
    if (scriptCall) return script.sendToRunningInstance();
    QXAppSetup& setup = QXAppSetup::appSetup();
    besideRunningInstance = setup.appInstallPattern() == 2 && !setup.isAppInstalledInApplications();
  }
  if (!channel.isListening() && !besideRunningInstance) {
    InstanceMessage m;
    m.cwd = QDir::currentPath();
    if (!url.isEmpty()) m.kind = "url", m.args = {url};
    else if (files.isEmpty()) m.kind = "reopen";
    else m.kind = "open", m.args = files;
    if (InstanceChannel::send(m, &error)) return 0;
    std::fprintf(stderr, "quova: %s\n", error.toLocal8Bit().constData());
    return 1;
  }

  // Only the running instance opens (and so empties) the log; a start that hands its request over
  // leaves the running instance's log alone.
  if (!besideRunningInstance) QXLogInit();

#ifdef QUOVA_TEST_HOOKS
  // Test builds answer prompts from the script named by QUOVA_PROMPT_SCRIPT.
  auto scripted = ScriptedPrompter::fromEnvironment();
  if (scripted) Prompter::setShared(scripted.get());
#endif

  installEngineHooks();
  ProgramShellHost hooks;
  hooks.otherInstanceRuns = besideRunningInstance;
  ApplicationAssembly application(&hooks);
  QXAppDelegate& delegate = application.delegate();
  QXAppSetup::appSetup().setTerminator([&delegate] { delegate.terminateApplication(); });
  // The installed copy takes the instance lock as soon as it starts.
  QXAppSetup::appSetup().setReleaseInstance([&channel] { channel.close(); });
  QXDocumentController* controller = &application.controller();

  // SIGTERM and SIGINT ask to quit through the quit rules. A signal has no one to answer the alert
  // that refuses a quit while archive work runs (an archive still loading, say), so the quit waits
  // until no document is busy and then goes ahead.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &delegate, [&delegate]() {
      char c;
      [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
      delegate.terminateWhenIdle();
    });
    struct sigaction sa{};
    sa.sa_handler = onTerminateSignal;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
  }

  QObject::connect(&channel, &InstanceChannel::messageReceived, &delegate, [&delegate](const InstanceMessage& m) {
    if (m.kind == "open") delegate.openFiles(m.absolutePaths());
    else if (m.kind == "reopen") delegate.applicationShouldHandleReopen();
    else if (m.kind == "url" && !m.args.isEmpty()) delegate.handleOpenURL(m.args.first());
  });
  QObject::connect(&channel, &InstanceChannel::peerRefused, [](uid_t uid) {
    QXLog_(QString("Refused a request from user %1").arg(uid));
  });

  // A one-shot script instance shows no window, so it starts no analytics page (nor its web engine).
  QXTallyportHelper::sharedQXTallyportHelper().setWindowless(scriptCall);
  ProgramScriptHost scriptHost(controller);
  ScriptServer scripts(controller, &delegate, &scriptHost);
  scripts.attach(&channel);

  QStringList absolute;
  for (const QString& f : files) absolute << QDir::cleanPath(QDir::current().absoluteFilePath(f));
  application.launch(absolute, url, scriptCall);
  if (!scriptCall && files.isEmpty() && url.isEmpty() && QXWelcomeController::shouldShowWelcomeWindowOnStartup())
    QXWelcomeController::welcomeController().presentModelessWindow();
  if (scriptCall) scripts.runHeadless(script.request(), &channel);
  tellWhenSettingsCannotBeRead(scriptCall);

  const int status = QApplication::exec();
  // The documents closed at the quit are deleted here (each waits for its queue), so no archive work
  // runs when the engine's idle threads are ended.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QvEngineShutdown();
  QXLogRelease();
  return scriptCall ? scripts.exitStatus() : status;
}

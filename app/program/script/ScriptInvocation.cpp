// The client makes a QCoreApplication only for the exchange; the instance check before it is a plain
// connect on the user's socket, so a headless start can still choose the offscreen platform.
#include "program/script/ScriptInvocation.h"

#include "core/backup/BackupJobFile.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "platform/InstanceChannel.h"
#include "program/script/PathCommands.h"
#include "program/script/ScriptResult.h"

namespace quova {
namespace {

// Runs the client side of a script command in a fixed order: parse, read the password, answer pure
// path commands, then look for a running instance. The parsed line stays in line_, so
// runBeforeApplication must come first; headlessPlatform, request and sendToRunningInstance all
// rely on it. An empty result from runBeforeApplication means no instance answered and this
// process has to do the work.
void printErr(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

}  // namespace

bool ScriptInvocation::isScript(int argc, char** argv) { return argc >= 2 && QByteArray(argv[1]) == "--script"; }

QByteArray ScriptInvocation::headlessPlatform() const {
  const QByteArray named = qgetenv("QT_QPA_PLATFORM");
  const ScriptRequest& r = line_.request;
  // The job file is consulted only for runjob, as the earlier tests short-circuit.
  if (named == "offscreen" || r.command != "runjob" || !BackupJobFile::showsProgress(r.direct))
    return "offscreen";
  // The user's own choice goes first with a fallback behind it: "xcb" becomes "xcb;offscreen".
  if (!named.isEmpty()) return named + ";offscreen";
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return "wayland;xcb;offscreen";
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) return "xcb;offscreen";
  return "offscreen";
}

std::optional<int> ScriptInvocation::runBeforeApplication(int argc, char** argv) {
  QStringList args;
  // Starts at 2 to skip the program name and "--script".
  for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  line_ = ScriptCommandLine::parse(args, QDir::currentPath());
  if (!line_.usageError.isEmpty()) {
    printErr("quova: " + line_.usageError);
    printErr("usage: quova --script COMMAND [FILE] [--Key VALUE]... [--document doc:N | --archive PATH] [--wait] "
             "(quova --script --help lists the commands)");
    return 2;
  }
  QString why;
  if (!line_.readPassword(&why)) {
    printErr("quova: " + why);
    return 2;
  }
  // Taking a path apart needs no instance: answered here, as a command-line tool would.
  if (const auto answer = answerPathCommand(line_.request)) {
    std::fprintf(stdout, "%s\n", answer->toLocal8Bit().constData());
    return 0;
  }
  if (!InstanceChannel::instanceReachable()) return std::nullopt;
  // Qt sees only the program name, not the script's arguments. QCoreApplication keeps a reference
  // to the count, so the variable must outlive `app`.
  int argcApp = 1;
  QCoreApplication app(argcApp, argv);
  return send();
}

int ScriptInvocation::sendToRunningInstance() { return send(); }

int ScriptInvocation::send() {
  InstanceMessage m;
  m.kind = "script";
  m.cwd = line_.request.cwd;
  m.script = line_.request.toJson();
  QString error;
  const auto answer = InstanceChannel::request(m, &error);
  if (!answer) {
    printErr("quova: no running instance could be reached: " + error);
    return 3;
  }
  const ScriptResult r = ScriptResult::fromJson(*answer);
  for (const QString& line : r.lines) std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
  // Flushed before the error is printed, so that output lines come ahead of it when both streams
  // share a terminal.
  std::fflush(stdout);
  if (r.status != ScriptResult::Ok) printErr(r.status == ScriptResult::Usage ? "quova: " + r.errorString : r.errorString);
  return r.status;
}

}  // namespace quova

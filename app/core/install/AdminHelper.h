// Runs the administrator helper, quova-admin-helper, through pkexec: "install SOURCE" or "remove" of the
// system copy (/opt/Quova). The main thread turns its event loop while it waits. The helper's reply
// decides: "ok" on its last line and status 0 is success, "error: TEXT" gives TEXT, pkexec's 126 is a
// cancelled authentication.
#pragma once

#include <QString>
#include <QStringList>

namespace quova::AdminHelper {

inline constexpr char kSystemLocation[] = "/opt/Quova";

struct Result {
  bool ok = false;
  bool cancelled = false;
  QString error;
};

// The system location ("QuovaSystemLocation", by default /opt/Quova).
QString systemLocation();
// The system copy's helper when there is one, else the running app folder's.
QString helperPath();
// Whether pkexec is there to run the helper; false says so in `why`.
bool canRun(QString* why);
Result run(const QStringList& args);
// Reads a finished run: its exit status and standard output.
Result interpret(int exitStatus, const QByteArray& output);

}  // namespace quova::AdminHelper

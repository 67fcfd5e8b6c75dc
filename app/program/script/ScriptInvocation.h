// The client end of `quova --script COMMAND ...`. Before the application object exists it parses the
// command line (a usage error exits 2 and sends nothing), reads the password from standard input or a
// descriptor, and, when an instance runs, hands the request over the socket and prints its answer:
// output lines on stdout, "error N: TEXT" on stderr; exit 0, 1 when the command failed, 3 when no
// instance could be reached. When none runs, the process becomes the headless instance (offscreen, but
// for a job's progress window) and the caller runs the request through the script server.
#pragma once

#include <QByteArray>
#include <optional>

#include "program/script/ScriptRequest.h"

namespace quova {

class ScriptInvocation {
 public:
  static bool isScript(int argc, char** argv);
  // The exit status when the work is done here; nothing when this process must become the instance.
  std::optional<int> runBeforeApplication(int argc, char** argv);
  // When listening failed because an instance started meanwhile: hand the request to it.
  int sendToRunningInstance();
  const ScriptRequest& request() const { return line_.request; }
  // The platform of the headless instance this process becomes: offscreen, but a job run that shows
  // its progress window takes the user's display first (and offscreen when that cannot be reached).
  QByteArray headlessPlatform() const;

 private:
  int send();
  ScriptCommandLine line_;
};

}  // namespace quova

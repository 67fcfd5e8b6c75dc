// The program's command line before anything starts: `quova --help` and `quova --script --help` print
// the usage (every script command word with its keys, the document options, the password forms and
// the exit codes) and exit 0; an option the program does not know is a usage error, exit 2. Files,
// "--url URL", "--script ..." and "--" (the end of the options) pass on to the program.
#pragma once

#include <QString>
#include <optional>

namespace quova {

class ProgramUsage {
 public:
  // The whole usage text.
  static QString text();
  // The exit status when the command line is answered here (help, a usage error); nothing when the
  // program goes on with it.
  static std::optional<int> answerBeforeApplication(int argc, char** argv);
};

}  // namespace quova

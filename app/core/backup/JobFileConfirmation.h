// The question asked before a job file that came out of an archive runs: such a job runs with the
// user's rights and an add job replaces the archive it names, so the user sees what it reads and what it
// writes before it starts. A file that is no job, or one whose archive would leave its folder, is only
// reported.
#pragma once

#include <QString>

namespace quova {

class JobFileConfirmation {
 public:
  // Asks through the prompter; true when the user chose to run the job.
  static bool askToRun(const QString& jobFile);
  // The question's informative text for a job (its items, its archive and how it writes it).
  static QString question(const QString& jobFile, QString* problem);
};

}  // namespace quova

// What the job runner needs of the application around it: the document controller's side of a run.
// The controller implements it and hands it to the runner, so the runner never reaches up into the
// controller's library. Every call comes on the main thread.
#pragma once

#include <QString>
#include <memory>

#include "core/backup/BackupJobSettings.h"
#include "stratoline/CloudService.h"

namespace quova {

class QXZipArchive;

class BackupRunnerHost {
 public:
  virtual ~BackupRunnerHost() = default;
  // Makes the job's archive document at `archivePath` (job type 0: a new archive; 1 and 2: the archive
  // there) and adds it to the controller, its window shown when asked; null when it could not.
  virtual QXZipArchive* newDocumentForJob(const QString& archivePath, int jobType, bool showWindow) = 0;
  // Forgets the document without saving it (a run without a window), or closes it.
  virtual void removeDocument(QXZipArchive* document) = 0;
  // Opens the archive at the path in a window and notes it as a recent document.
  virtual void openFinishedArchive(const QString& path) = 0;
  virtual void removeRecentBackup(const QString& jobFile) = 0;
  // The documents open (of any kind).
  virtual int documentCount() const = 0;
  // Whether this instance was started for job work (a script command, a timer, a job file on the
  // command line) rather than by the user; only such an instance quits at a windowless close-out.
  virtual bool startedForJobs() const = 0;
  virtual void quit() = 0;
  // The service of a stored cloud item's account: the signed-in account of its cloud whose e-mail
  // address the display name holds, else its stored account; null when there is none.
  virtual std::shared_ptr<Stratoline::CloudService> cloudServiceFor(const CloudFileRecord&) { return nullptr; }
};

}  // namespace quova

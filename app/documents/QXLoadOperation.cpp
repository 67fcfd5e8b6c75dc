// A wrong or missing password shows the password sheet and loads again; cancelling the sheet ends the
// load with the user-abort error, which shows nothing.
#include "documents/QXLoadOperation.h"

#include "documents/DocumentStrings.h"
#include "documents/QXPasswordSheet.h"
#include "documents/QXZipArchive.h"

namespace quova {

namespace {
bool needsPassword(const QvErrorRef& error) {
  return error && (error->code() == 34 || error->code() == 1015);
}
}  // namespace

QXLoadOperation::QXLoadOperation(QXZipArchive* archive) : QXZipOperation(archive) {}

QString QXLoadOperation::caption() const { return localizedString("Loading"); }

void QXLoadOperation::operateOnArchive(QXZipArchive* archive) {
  QvErrorRef error = archive->loadAllFiles();
  while (needsPassword(error) && !isCancelled()) {
    std::optional<std::string> typed;
    const auto answer = passwordForFilename(typed, archive->archiveName().toStdString(), 0);
    if (answer != 1) {
      error = QvArchive::errorWithDomain(kQvEngineArchiveDomain, 8);
      break;
    }
    archive->setPassword(QString::fromStdString(typed.value_or("")));
    error = archive->loadAllFiles();
  }
  setLastError(error);
  setSuccess(!error);
  if (!error) archive->refreshFileEntries();
}

}  // namespace quova

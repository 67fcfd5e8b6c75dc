// mkdtemp needs six X's; the path is checked against the 1025-byte buffer the engine's paths use.
#include "core/documents/QXAddEmptyFolderOperation.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"
#include "platform/PrivateTempDir.h"

namespace quova {

QXAddEmptyFolderOperation::QXAddEmptyFolderOperation(QXZipArchive* archive, const QString& newFolderName)
    : QXZipOperation(archive), name_(newFolderName) {}

QString QXAddEmptyFolderOperation::folder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}
void QXAddEmptyFolderOperation::setFolder(const QString& folderPath) {
  std::lock_guard lock(mutex_);
  folder_ = folderPath;
}

QString QXAddEmptyFolderOperation::caption() const { return localizedString("Zipping"); }

QvErrorRef QXAddEmptyFolderOperation::processError(const QvErrorRef& error) {
  QString text = localizedString("Error creating folder in archive.");
  if (error && error->localizedDescription())
    text = QString("%1 %2").arg(text, QString::fromStdString(*error->localizedDescription()));
  return std::make_shared<QvErrorDescription>(error ? error->code() : -1, text.toStdString());
}

void QXAddEmptyFolderOperation::operateOnArchive(QXZipArchive* archive) {
  setSuccess(true);
  // One component only: the name must not lead out of the temporary folder or into a sub-folder.
  if (name_.isEmpty() || name_ == "." || name_ == ".." || name_.contains('/') || name_.contains(QChar(0))) {
    QXLog_("Error creating empty folder - the name is not a single folder name: " + name_);
    setSuccess(false);
    return;
  }
  QString temporary;
  const QString root = PrivateTempDir::path();
  QByteArray templ = QFile::encodeName(root + "/ziptemp.XXXXXX");
  if (root.isEmpty() || templ.size() + 1 > 1025 || !::mkdtemp(templ.data())) {
    QXLog_("Error creating empty folder - could not create temporary directory.");
    setSuccess(false);
  } else {
    temporary = QFile::decodeName(templ);
  }
  const QString made = temporary + "/" + name_;
  if (success() && !QDir().mkdir(made)) {
    logAt(Q_FUNC_INFO, __LINE__, "Error creating empty folder - could not create empty folder inside temporary directory.");
    setSuccess(false);
  }
  if (success()) {
    if (const QvErrorRef error = archive->addFiles({made}, temporary, folder())) {
      setLastError(processError(error));
      setSuccess(false);
    }
  }
  if (!temporary.isEmpty()) QDir(temporary).removeRecursively();
}

void QXAddEmptyFolderOperation::afterOperateOnArchive(QXZipArchive* archive) {
  if (archive->alreadyExists()) archive->forceLoadChildrenOf(std::nullopt, false);
}

}  // namespace quova

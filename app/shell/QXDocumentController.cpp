// The class choice tests the 22 archive types first and then the document packages that are Zip files
// but never archives; the untitled archive's folder is named by the time so that two are never one.
#include "shell/QXDocumentController.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Clock.h"
#include "platform/MimeRegistry.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "shell/QXDraggedFile.h"
#include "shell/QXLogger.h"
#include "shell/StandInArchiveDocument.h"
#include "shell/TemporaryFolders.h"

namespace quova {
namespace {

// Decides whether a path becomes a registered archive document or a QXDraggedFile handed back to
// the caller, and puts an untitled archive's file on disk before making its document. The same
// type test steers openDocumentWithContentsOfURL and makeDocument. The busy check and the closing
// of windows walk the registered documents, so a QXDraggedFile takes no part in either. The first
// controller constructed becomes the one that shared() gives.
QXDocumentController* g_shared = nullptr;

}  // namespace

QXDocumentController::QXDocumentController(QObject* parent) : DocumentController(parent) {
  if (g_shared == nullptr) g_shared = this;
  makeArchive_ = [] { return new StandInArchiveDocument; };
}

QXDocumentController::~QXDocumentController() {
  // Only the controller that g_shared points to clears it, so destroying a second one leaves
  // shared() as it was.
  if (g_shared == this) g_shared = nullptr;
}

QXDocumentController* QXDocumentController::shared() { return g_shared; }

QXDocumentController::DocumentClass QXDocumentController::documentClassForType(const QString& type) const {
  bool archive = false;
  for (const QString& id : MimeRegistry::archiveTypeIdentifiers()) {
    if (MimeRegistry::conformsTo(type, id)) {
      archive = true;
      break;
    }
  }
  // Runs even after an archive match and overrules it: a package that conforms both to an archive
  // type and to one of these identifiers has set archive to true above, yet is answered as
  // DraggedFile.
  for (const QString& id : MimeRegistry::neverArchiveTypeIdentifiers())
    if (MimeRegistry::conformsTo(type, id)) return DocumentClass::DraggedFile;
  return archive ? DocumentClass::Archive : DocumentClass::DraggedFile;
}

void QXDocumentController::addDocument(Document* document) {
  if (qobject_cast<QXDraggedFile*>(document) != nullptr) return;
  DocumentController::addDocument(document);
}

Document* QXDocumentController::makeDocument(const QString& type) {
  if (documentClassForType(type) != DocumentClass::Archive) return nullptr;
  return makeArchive_();
}

Document* QXDocumentController::openDocumentWithContentsOfURL(const QString& path, bool display, QString* error) {
  // Tested before the type is looked up, so until ready_ is set even an archive comes back as a
  // QXDraggedFile. A call with display false takes the normal routing at once.
  if (display && !ready_) return QXDraggedFile::initWithURL(path);
  const QString type = typeForContentsOfFile(path);
  if (documentClassForType(type) != DocumentClass::Archive) return QXDraggedFile::initWithContentsOfURL(path, type);
  Document* d = openDocumentWithFile(path, display, error);
  if (d != nullptr) QXLog_(QString("%1 (Line: %2) Opening: %3").arg(Q_FUNC_INFO).arg(__LINE__).arg(path));
  if (d == nullptr) QXLog_(QString("%1 (Line: %2) Open failed: %3").arg(Q_FUNC_INFO).arg(__LINE__).arg(path));
  return d;
}

QString QXDocumentController::createTempFilePathAccordingToTimeWithArchiveType(const QString& extension, QString* error) {
  const QString base = TemporaryFolders::directory();
  const qint64 ms = Clock::shared().now().toMSecsSinceEpoch();
  const QString folder = base + "/QuovaNewZipTempSubFolder/" + QString::number(ms);
  // The empty base is tested before mkpath runs, because folder would then begin at the root of
  // the file system.
  if (base.isEmpty() || !QDir().mkpath(folder)) {
    if (error) *error = "The folder \"" + QString::number(ms) + "\" couldn't be created.";
    return {};
  }
  QString path = folder + "/Untitled";
  if (!extension.isEmpty()) path += "." + extension;
  QFile f(path);
  // mkpath also succeeds on an existing folder, so two calls within one millisecond share it. With
  // the same extension, NewOnly makes the second open fail with an error text instead of handing
  // out the first call's file.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    if (error) *error = f.errorString();
    return {};
  }
  return path;
}

Document* QXDocumentController::newDocument() {
  const qint64 format = UserDefaults::standard().integerForKey("prefsDefaultFormat");
  // A setting of 1 gives "Untitled.zipx"; a value other than 0, 1 or 2 gives plain "Untitled".
  const QString ext = format == 0 ? "zip" : format == 1 ? "zipx" : format == 2 ? "lha" : QString();
  QString error;
  const QString path = createTempFilePathAccordingToTimeWithArchiveType(ext, &error);
  if (path.isEmpty()) {
    Prompter::shared().runAlert({error, QString(), {}, AlertRequest::Style::Critical});
    return nullptr;
  }
  const QString type = MimeRegistry::typeForExtension(ext);
  Document* d = makeNewArchive_ ? makeNewArchive_(path, type) : makeArchive_();
  // Path and type are set before the document is registered and its window is built, so both steps
  // meet a document that already has its file.
  d->setFilePath(path);
  d->setFileType(type);
  addDocument(d);
  d->makeWindowControllers();
  d->showWindows();
  QXLog_(QString("%1 (Line: %2) New document: %3").arg(Q_FUNC_INFO).arg(__LINE__).arg(path));
  return d;
}

bool QXDocumentController::isBusy() const {
  if (downloads_.isBusy()) return true;
  for (Document* d : documents())
    if (d->isBusy()) return true;
  return false;
}

bool QXDocumentController::tryCloseAllWindows() {
  for (Document* d : documents()) {
    // A document without a window is neither asked nor closed. A refusal does not bring back those
    // closed before it: if the second of three refuses, the first is gone and the third is never
    // asked.
    if (d->windowForSheet() == nullptr) continue;
    if (!d->windowShouldClose()) return false;
    d->close();
  }
  return true;
}

}  // namespace quova

// The window is a QMainWindow marked as an archive window, so the reopen rules recognise it.
#include "controller/tests/StandInArchiveDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace quova {

// Stands for an opened archive without parsing its contents. Reading first checks that the path is
// a readable file, filling in error when the caller passed one, and leaves the rest to the base
// class; the window then shows the document's name and folder.
bool StandInArchiveDocument::readFromFile(const QString& path, const QString& type, QString* error) {
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) {
    if (error) *error = QString("The file \u201C%1\u201D couldn't be opened.").arg(info.fileName());
    return false;
  }
  return Document::readFromFile(path, type, error);
}

// All conditions must hold, so an untitled archive stops being temporary once its file has any
// content or it is linked to a cloud entry.
bool StandInArchiveDocument::isTempArchive() const {
  const QFileInfo info(filePath());
  return cloud.entryId.isEmpty() && info.isFile() && info.size() == 0 &&
         info.absoluteFilePath().contains("/QuovaNewZipTempSubFolder/");
}

void StandInArchiveDocument::makeWindowControllers() {
  auto* w = new QMainWindow;
  w->setObjectName("zip Archive window");
  w->setWindowTitle(displayName());
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* name = new QLabel(displayName());
  QFont f = name->font();
  f.setPointSize(f.pointSize() + 4);
  f.setBold(true);
  name->setFont(f);
  auto* where = new QLabel(QFileInfo(filePath()).absolutePath());
  where->setObjectName("archiveLocation");
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(name);
  layout->addWidget(where);
  layout->addStretch();
  // The main window takes ownership of body, and with it the layout and both labels.
  w->setCentralWidget(body);
  w->resize(640, 420);
  addWindow(w);
}

}  // namespace quova

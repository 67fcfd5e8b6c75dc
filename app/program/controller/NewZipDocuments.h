// What the New Zip File window asks of the document controller: the archive made for the chosen path and
// type, added and shown in its window; for the zip-and-burn page its zip bar goes into burn mode.
#pragma once

#include "ui/window/QXNewZipWindowController.h"

namespace quova {

class QXDocumentController;

class NewZipDocuments final : public NewArchiveDocuments {
 public:
  explicit NewZipDocuments(QXDocumentController& documents) : documents_(documents) {}

  bool makeArchive(const QString& path, const QString& type, bool burn) override;
  void newDocument() override;

 private:
  QXDocumentController& documents_;
};

}  // namespace quova

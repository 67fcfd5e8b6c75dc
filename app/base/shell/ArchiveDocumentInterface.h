// What the shell's lists need to know of an open archive document, until the archive document exists:
// whether it is a cloud file and the service of its related cloud folder. The archive document
// implements it; tests use a double.
#pragma once

namespace quova {

class ArchiveDocumentInterface {
 public:
  virtual ~ArchiveDocumentInterface() = default;
  virtual bool isCloudArchive() const = 0;
  // The service object of the document's related cloud folder (null when none).
  virtual const void* relatedCloudService() const = 0;
};

}  // namespace quova

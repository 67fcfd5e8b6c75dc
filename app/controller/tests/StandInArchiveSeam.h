// The seam over the stand-in archive document, for tests: the stand-in document keeps the record of
// what its view controller is asked.
#pragma once

#include "controller/ArchiveDocumentSeam.h"

namespace quova {

// The seam over the stand-in archive document.
class StandInArchiveSeam : public ArchiveDocumentSeam {
 public:
  Document* makeArchive() override;
  bool isArchive(const Document* document) const override;
  void createWithName(Document* document, const QString& path, const QString& extension) override;
  void initWithPath(Document* document, const QString& path) override;
  void loadAllFiles(Document* document) override;
  void setDisplayed(Document* document, bool displayed) override;
  void setCreatedFromJob(Document* document, bool fromJob) override;
  bool burnedToDisc(const Document* document) const override;
  bool hasViewController(const Document* document) const override;
  bool isTempArchive(const Document* document) const override;
  void updateSelectedSegmentAndMainMenuViewTypeStateWithType(Document* document, int type) override;
  void setViewType(Document* document, int type) override;
  void showView(Document* document, int type) override;
  void configureToolBarItemsState(Document* document) override;
  void emailAfterAdding(Document* document, const QStringList& files, const QString& baseURL,
                        const QString& password, int imageQuality) override;
  void addFiles(Document* document, const QStringList& files, const QString& basePath,
                std::function<void(bool success)> done) override;
  void setCloudFile(Document* document, const CloudFileLink& link) override;
  CloudFileLink cloudFile(const Document* document) const override;
};

}  // namespace quova

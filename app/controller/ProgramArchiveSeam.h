// The document controller's seam over the program's archive documents and their windows' view
// controllers. Loading needs no call here: an archive's window starts its load when it is made.
#pragma once

#include <QHash>
#include <QObject>

#include "controller/ArchiveDocumentSeam.h"

namespace quova {

class ProgramArchiveSeam final : public ArchiveDocumentSeam {
 public:
  ProgramArchiveSeam() = default;
  ProgramArchiveSeam(const ProgramArchiveSeam&) = delete;
  ProgramArchiveSeam& operator=(const ProgramArchiveSeam&) = delete;
  ~ProgramArchiveSeam() override;
  Document* makeArchive() override;
  bool isArchive(const Document* document) const override;
  void createWithName(Document* document, const QString& path, const QString& extension) override;
  void initWithPath(Document* document, const QString& path) override;
  void loadAllFiles(Document* document) override { (void)document; }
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

 private:
  QHash<const Document*, CloudFileLink> cloud_;
  // One watch per document with a cloud file, which forgets it when the document goes.
  QHash<const Document*, QMetaObject::Connection> watches_;
};

}  // namespace quova

// The add-files panel with its accessory (password, add way, named filter). It adds nothing itself:
// the chosen paths, their common folder, the password and the add way go to the delegate. With a
// window the panel is window-modal and its end checks the archive once more (a format that takes no
// files, which says why, or a burned disc); without one (the script command) it is application-modal, offers no add
// way, and OK inside a folder with nothing selected stands for that folder's visible contents.
#pragma once

#include <QObject>
#include <QPointer>

#include "core/documents/QXEncryptAccessoryViewController.h"

class QWidget;

namespace quova {

class QXZipArchive;

class QXChooseFilesForAddDelegate {
 public:
  virtual ~QXChooseFilesForAddDelegate() = default;
  virtual void addFilesToArchive(QXZipArchive* archive, const QStringList& files, const QString& basePath,
                                 const QString& password, int addWay) = 0;
  virtual bool archiveWasntBurned() const { return true; }
  // Whether the archive's format takes files (a new archive always does); the archive view says why
  // when it does not.
  virtual bool canAddFilesToArchive(QXZipArchive* archive);
  // The archive view's part: its sources, the analytics event, its filter and its encryption switch.
  virtual bool isArchiveView() const { return false; }
  virtual void setSourceFiles(const QStringList& files) { (void)files; }
  virtual void setAddFromCloud(bool fromCloud) { (void)fromCloud; }
  virtual void trackAddOperationWithAddSource(const QString& source) { (void)source; }
  virtual int selectFilterIndex() const { return 0; }
  virtual void selectFilterForActionPaneAtIndex(int index) { (void)index; }
  virtual bool needEncrypt() const { return false; }
  virtual void setNeedEncrypt(bool on) { (void)on; }
  virtual QString encryptPassword() const { return {}; }
  virtual void setEncryptPassword(const QString& password) { (void)password; }
};

class QXChooseFilesForAddController : public QObject {
  Q_OBJECT
 public:
  explicit QXChooseFilesForAddController(QObject* parent = nullptr);

  // Not retained; set before each run.
  void setDelegate(QXChooseFilesForAddDelegate* delegate) { delegate_ = delegate; }
  QXChooseFilesForAddDelegate* delegate() const { return delegate_; }
  // The place whose last folder the panel starts in ("" this computer); cleared after every run.
  void setCustomDirPath(const QString& path) { customDirPath_ = path; }
  QString customDirPath() const { return customDirPath_; }
  void setCallFromScript(bool fromScript) { callFromScript_ = fromScript; }
  bool callFromScript() const { return callFromScript_; }
  QXEncryptAccessoryViewController* encryptAccessoryViewController() const { return accessory_; }

  // With a window the call returns at once; without one, after the choice was handed on.
  void chooseFilesToAddForArchive(QXZipArchive* archive, QWidget* window);

 private:
  void panelEnded(QXZipArchive* archive, bool sheet, bool accepted, const QStringList& paths, const QString& directory);

  QXChooseFilesForAddDelegate* delegate_ = nullptr;
  QXEncryptAccessoryViewController* accessory_;
  QString customDirPath_;
  bool callFromScript_ = false;
};

}  // namespace quova

// One share of the wizard: copies the listed entries into a "qvVS.XXXXXX" work folder, applies the
// chosen conversions to the copies, zips them into a new archive (a single archive that needs no
// password is shared as it is), saves a local copy when asked and hands the archive to the e-mail
// operation. The copy and conversion steps run in turn on the run's serial queue, the zip on the
// archive's queue; the main thread only hears progress and the end. The user's files are only read,
// except the sources of a combined PDF when their deletion was asked: they go once the message has
// been handed over, and only those the PDF holds.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/cloud/QXPickerItem.h"
#include "core/documents/QXZipArchive.h"
#include "core/vaultsend/VaultsendChoices.h"
#include "platform/OperationQueue.h"

namespace quova {

class QXZipOperation;
class QXEmailOperation;

class VaultsendRun : public QObject {
  Q_OBJECT

 public:
  // A new empty Zip document of that file name in the folder for new archives (the run owns it).
  using NewDocument = std::function<QXZipArchive*(const QString& shareName)>;

  VaultsendRun(VaultsendChoices choices, NewDocument newDocument, QObject* parent = nullptr);
  ~VaultsendRun() override;

  void start();
  // Closing the wizard: nothing further runs, no end is reported.
  void cancel();
  bool isRunning() const { return running_; }

  QString shareName() const { return shareName_; }
  QString workFolder() const { return workFolder_; }
  QStringList workEntries() const { return workEntries_; }
  QXZipArchive* archive() const { return archive_; }
  // The file uploaded for a link (none before).
  std::optional<PickerItemRef> uploadedFile() const { return uploaded_; }

  // The wizard's serial queue: the run's steps and the downloads of cloud picks, one at a time.
  static OperationQueue& wizardQueue();
  // Copies each entry under its last component; a second "x.jpg" becomes "x 2.jpg". A listed link to a
  // file, and a link to a picture or a PDF file in a listed folder, is copied as the file it leads to.
  // The copies, or the entry that could not be copied in `failed`.
  static QStringList copyEntries(const QStringList& entries, const QString& folder, QString* failed);
  // The originals of the work copies a combine used, found through the work entries' origins.
  static QStringList originalsOf(const QStringList& used, const QStringList& workEntries, const QStringList& origins);

 signals:
  void progressChanged(int percent);
  void statusChanged(const QString& text);
  void finished(const quova::VaultsendOutcome& outcome);

 private:
  class Delegate;
  void runSteps();            // on the queue
  void zip();                 // main thread
  void zipFinished(QXZipOperation* op);
  void saveCopyThenDeliver();  // main thread; the copy itself on the queue
  void deliver();
  void deliverAttached();
  void uploadForLink(const PickerItemRef& folder);
  void scheduleDeletion(const PickerItemRef& file, const PickerItemRef& folder);
  void trackShareType();
  void finish(bool ok, const QString& failure = {});
  void writeLastCloud();
  void own(QXZipArchive* archive);

  VaultsendChoices choices_;
  NewDocument newDocument_;
  QString shareName_;
  QString workFolder_;
  QStringList workEntries_;
  QStringList combinedSources_;  // work copies the combined PDF holds
  QStringList combinedOriginals_;
  QPointer<QXZipArchive> archive_;
  // Held also by the steps on the queue and the e-mail operation: the last holder deletes it on the
  // main thread, so a window closed mid-run frees nothing still in use.
  std::shared_ptr<QXZipArchive> ownArchive_;
  std::shared_ptr<Delegate> delegate_;
  std::shared_ptr<QXZipOperation> add_;
  std::shared_ptr<QXEmailOperation> email_;
  QString copyNotSavedIn_;
  QStringList stepFailures_;
  std::optional<PickerItemRef> uploaded_;
  bool running_ = false;
  bool unchanged_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  OperationQueue queue_;
};

}  // namespace quova

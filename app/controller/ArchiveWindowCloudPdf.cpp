// One PDF of the files pane's cloud items. The items, siblings of one folder, are downloaded together
// into a private "qvCP.XXXXXX" folder on the archive's queue; each item is then its own downloaded file,
// in the selection's order. Only a download that fetched every item goes on to the combining and the
// upload into the folder the items were listed under, which is then listed afresh.
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "cloud/transfers/QXDownloadFromCloudOperation.h"
#include "cloud/transfers/QXUploadToCloudOperation.h"
#include "controller/ArchiveWindowServices.h"
#include "controller/cloud/PickerItemNode.h"
#include "documents/QXZipArchive.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/SystemLog.h"
#include "sharing/QXCombineToPdfOperation.h"
#include "shell/TemporaryFolders.h"

namespace quova {

void ArchiveWindowServices::combineCloudItemsToPdf(const QList<std::shared_ptr<QXBaseNode>>& items,
                                                   const std::shared_ptr<QXBaseNode>& folder) {
  auto target = std::dynamic_pointer_cast<PickerItemNode>(folder);
  QList<QXPickerItem> picks;
  for (const auto& n : items)
    if (auto p = std::dynamic_pointer_cast<PickerItemNode>(n); p && p->isLeaf()) picks << p->pickerItem();
  QXZipArchive* archive = archive_.data();
  if (!archive || !target || picks.isEmpty() || picks.size() != items.size()) return;
  const QString work = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvCP.XXXXXX");
  if (work.isEmpty()) {
    Prompter::shared().beginAlertSheet(archive->windowForSheet(), {QObject::tr("No temporary folder could be made."), {}, {}, AlertRequest::Style::Warning}, {});
    return;
  }
  QPointer<QXZipArchive> guard(archive);
  auto download = std::make_shared<QXDownloadFromCloudOperation>(archive, picks, work);
  download->setUsingCloudService(picks.first().cloudService());
  // The document's delegate answers the transfers' prompts and shows their progress.
  download->setDelegate(archive->delegate());
  QXDownloadFromCloudOperation* fetched = download.get();
  // Runs on the queue's thread once the download has ended, whatever its outcome.
  download->setOnAllTaskCompleted([fetched, picks, work, target, guard] {
    auto drop = [work] { QDir(work).removeRecursively(); };
    if (fetched->isCancelled() || !fetched->success() || !fetched->failedItems().isEmpty()) return drop();
    QStringList sources;
    for (const QXPickerItem& p : picks) {
      const QString file = work + "/" + p.name();
      if (!QFileInfo(file).isFile()) {
        SystemLog::shared().write("Not downloaded for the PDF: " + p.name());
        return drop();
      }
      sources << file;
    }
    const QString pdf = work + "/pdf/" + QFileInfo(sources.first()).completeBaseName() + ".pdf";
    QString damaged, error;
    if (!QDir().mkpath(work + "/pdf") || !QXCombineToPdfOperation::combineFiles(sources, pdf, &damaged, &error)) {
      drop();
      MainThread::post([guard, error] {
        if (guard)
          Prompter::shared().beginAlertSheet(guard->windowForSheet(), {QObject::tr("Error"), error, {}, AlertRequest::Style::Warning}, {});
      });
      return;
    }
    // The archive is only looked at on the main thread, where it may go meanwhile.
    MainThread::post([guard, pdf, target, service = picks.first().cloudService(), drop] {
      if (!guard) return drop();
      auto upload = std::make_shared<QXUploadToCloudOperation>(
          guard.data(), QList<QXPickerItem>{QXPickerItem::initWithLocalPath(pdf, false)}, target->pickerItem());
      upload->setUsingCloudService(service);
      upload->setDelegate(guard->delegate());
      upload->setOnAllTaskCompleted([drop, target] {
        drop();
        MainThread::post([target] {
          NotificationCenter::defaultCenter().post("QXRefreshExpandedViewAfterZipFileNotification",
                                                   QVariant::fromValue(static_cast<void*>(target.get())));
          // The folder's listing is dropped a second later, so that it is read afresh.
          QTimer::singleShot(1000, [target] { target->setChildren(std::nullopt); });
        });
      });
      guard->performOperation(upload);
    });
  });
  archive->performOperation(download);
}

}  // namespace quova

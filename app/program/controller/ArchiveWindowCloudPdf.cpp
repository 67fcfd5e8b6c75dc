// One PDF of the files pane's cloud items. The items are downloaded into a private "qvCP.XXXXXX" folder
// on the archive's queue, in as many rounds as the most items of one name; each item is then its own
// downloaded file, in the selection's order. Only downloads that fetched every item go on to the
// combining and the upload into the folder the items were listed under, which is then listed afresh.
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QTimer>
#include <atomic>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/QXZipArchive.h"
#include "core/sharing/QXCombineToPdfOperation.h"
#include "core/transfers/QXDownloadFromCloudOperation.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/SystemLog.h"
#include "program/controller/ProgramWindowHost.h"
#include "program/controller/cloud/PickerItemNode.h"

namespace quova {

void ProgramWindowHost::combineCloudItemsToPdf(const QList<std::shared_ptr<QXBaseNode>>& items,
                                                   const std::shared_ptr<QXBaseNode>& folder) {
  auto target = std::dynamic_pointer_cast<PickerItemNode>(folder);
  QList<PickerItemRef> picks;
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
  // Items of one name (from several folders of a flat list, or twins a service allows in one folder)
  // each go into a round of their own, downloaded into its own subfolder, so that none replaces another.
  QList<int> rounds;
  QHash<QString, int> seen;
  int roundCount = 0;
  for (const PickerItemRef& p : picks) {
    rounds << seen[p.name().toLower()]++;
    roundCount = std::max(roundCount, rounds.last() + 1);
  }
  QStringList sources;
  for (int i = 0; i < picks.size(); ++i) sources << QString("%1/%2/%3").arg(work).arg(rounds[i]).arg(picks[i].name());
  // The rounds that fetched every item; the last round's end goes on only when each did.
  auto fetchedRounds = std::make_shared<std::atomic<int>>(0);
  for (int round = 0; round < roundCount; ++round) {
    QList<PickerItemRef> part;
    for (int i = 0; i < picks.size(); ++i)
      if (rounds[i] == round) part << picks[i];
    const QString into = work + "/" + QString::number(round);
    QDir().mkpath(into);
    auto download = std::make_shared<QXDownloadFromCloudOperation>(archive, part, into);
    download->setUsingCloudService(picks.first().cloudService());
    // The document's delegate answers the transfers' prompts and shows their progress.
    download->setDelegate(archive->delegate());
    QXDownloadFromCloudOperation* fetched = download.get();
    const bool last = round == roundCount - 1;
    // Runs on the queue's thread once the download has ended, whatever its outcome.
    download->setOnAllTaskCompleted([fetched, fetchedRounds, last, roundCount, sources, work, target, guard, picks] {
      auto drop = [work] { QDir(work).removeRecursively(); };
      if (!fetched->isCancelled() && fetched->success() && fetched->failedItems().isEmpty()) ++*fetchedRounds;
      if (!last) return;
      if (fetchedRounds->load() != roundCount) return drop();
      for (int i = 0; i < sources.size(); ++i) {
        if (!QFileInfo(sources[i]).isFile()) {
          SystemLog::shared().write("Not downloaded for the PDF: " + picks[i].name());
          return drop();
        }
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
            guard.data(), QList<PickerItemRef>{PickerItemRef::initWithLocalPath(pdf, false)}, target->pickerItem());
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
}

}  // namespace quova

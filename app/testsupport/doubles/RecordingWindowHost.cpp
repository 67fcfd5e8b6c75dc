// The cloud picker answers from its queue; an uploaded copy's open is recorded by its file name.
#include "testsupport/doubles/RecordingWindowHost.h"

#include <QFileInfo>

#include "core/cloud/QXPickerItem.h"

namespace quova {

// Both methods record first and then answer from what the test set. The picker calls done before
// it returns, so code under test must be ready for its completion to run inside the call.
void RecordingWindowHost::runCloudPicker(QXZipArchive*, const CloudPickRequest& request,
                                            std::function<void(const CloudPickAnswer&)> done) {
  calls << QString("cloudPicker %1 %2 mode %3 selected %4")
               .arg(request.cloudName, request.accountIdentifier)
               .arg(request.mode)
               .arg(request.extractSelectedEnabled);
  // This default answer is what done gets once the queue is empty.
  CloudPickAnswer answer;
  if (!pickAnswers.empty()) {
    answer = pickAnswers.front();
    pickAnswers.pop_front();
  }
  if (done) done(answer);
}

bool RecordingWindowHost::openUploadedCloudArchive(const QString& path, const PickerItemRef& folder, const PickerItemRef& file,
                                                      const std::optional<QDateTime>& date) {
  // The line for "/tmp/x/a.zip" is "openUploaded a.zip", so it does not vary with the folder;
  // openedUploads keeps the full path.
  calls << "openUploaded " + QFileInfo(path).fileName();
  openedUploads << OpenedUpload{path, folder.entryId(), file.name(), date};
  return openUploadedAnswer;
}

}  // namespace quova

// What a cloud transfer asks when a task alerts: for each task code, the prompt (none, retry, replace or
// overwrite) with its caption and message, by direction. The texts are filled with the service's display
// name, the alerting item's name and the first detail entry (a size, for an upload over the limit).
#pragma once

#include <QString>
#include <cstdint>

namespace quova {

enum class TransferDirection { Upload, Download };

struct TransferAlertText {
  enum class Prompt { None, Retry, Replace, Overwrite };
  Prompt prompt = Prompt::None;
  QString caption;
  QString message;
  QString title;
};

// detail: the first detail entry ("" when there is none). toProgressWindow: the download's delegate is the
// download progress window, whose missing-file texts differ.
TransferAlertText transferAlertText(TransferDirection direction, int32_t code, const QString& service,
                                    const QString& name, const QString& detail, bool toProgressWindow = false);

// A byte count as the readable size of the alerts ("1.5 MB").
QString readableByteCount(int64_t bytes);

}  // namespace quova

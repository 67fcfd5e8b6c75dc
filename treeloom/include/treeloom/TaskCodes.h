// What transfer tasks report to their callers and what the callers answer: TaskErrorCode for alerts and
// results, TaskAlertResponse for the answers, the three callback types, and the mapping of cloud-service
// error codes to task codes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Treeloom {

class Task;
class TaskItem;

enum TaskErrorCode : int32_t {
  kTaskOK = 0,
  kTaskErrorUnknown = 2000,
  kTaskErrorFileNotFound = 2001,
  kTaskErrorFileExists = 2002,
  kTaskErrorFolderExists = 2003,
  kTaskErrorNotEnoughSpace = 2004,
  kTaskErrorTimeout = 2005,
  kTaskErrorNetworkDisconnected = 2006,
  kTaskErrorCancelled = 2007,
  kTaskErrorTooManyRequests = 2008,
  kTaskErrorFileTooLarge = 2009,
  kTaskErrorInvalidAccount = 2010,
  kTaskErrorInvalidFile = 2011,
};

enum TaskAlertResponse : int32_t {
  kTaskAlertReplace = 0,
  kTaskAlertGoOn = 1,
  kTaskAlertSkip = 2,
  kTaskAlertRetry = 3,
  kTaskAlertStop = 4,
};

using TaskProgressCallback = std::function<void(TaskItem*, float)>;
using TaskCompletionCallback = std::function<void(Task*)>;
using TaskAlertCallback = std::function<TaskAlertResponse(Task*, TaskErrorCode, std::vector<std::string>*)>;

TaskErrorCode CSToTaskErrorCode(long serviceCode);

}  // namespace Treeloom

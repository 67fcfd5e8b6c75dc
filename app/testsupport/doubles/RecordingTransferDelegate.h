// A cloud transfer's delegate: answers the retry, replace and overwrite prompts from queues (an empty
// queue answers 5, a replace naming a listed file that file's answer) and records the prompts with the
// progress calls, from any thread.
#pragma once

#include <QString>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "core/documents/QXZipOperationDelegate.h"

namespace quova {

class RecordingTransferDelegate : public QXZipOperationDelegate {
 public:
  struct Prompt {
    QString kind, caption, message, title;
    bool multiple = false;
  };
  std::mutex m;
  std::deque<int> retryAnswers, replaceAnswers, overwriteAnswers;
  std::map<QString, int> replaceByName;  // a replace prompt naming the file gets this answer
  std::vector<Prompt> prompts;
  std::vector<int64_t> started;
  int finished = 0, cancelled = 0;

  int take(std::deque<int>& q) {
    if (q.empty()) return 5;
    int a = q.front();
    q.pop_front();
    return a;
  }
  std::optional<int> retryPromptForOperation(QXZipOperation*, const QString& c, const QString& msg, const QString& t) override {
    std::lock_guard lock(m);
    prompts.push_back({"retry", c, msg, t});
    return take(retryAnswers);
  }
  std::optional<int> replacePromptForOperation(QXZipOperation*, const QString& c, const QString& msg, const QString& t,
                                               bool multiple) override {
    std::lock_guard lock(m);
    prompts.push_back({"replace", c, msg, t, multiple});
    for (auto& [name, answer] : replaceByName)
      if (msg.contains("\"" + name + "\"")) return answer;
    return take(replaceAnswers);
  }
  std::optional<int> overwritePromptForOperation(QXZipOperation*, const QString& c, const QString& msg, const QString& t) override {
    std::lock_guard lock(m);
    prompts.push_back({"overwrite", c, msg, t});
    return take(overwriteAnswers);
  }
  void archivingOperationStartedArchivingFileCount(QXZipOperation*, int64_t count) override {
    std::lock_guard lock(m);
    started.push_back(count);
  }
  void archivingOperationFinished(QXZipOperation*) override {
    std::lock_guard lock(m);
    finished++;
  }
  void archivingOperationCancelled(QXZipOperation*) override {
    std::lock_guard lock(m);
    cancelled++;
  }
  std::vector<Prompt> all() {
    std::lock_guard lock(m);
    return prompts;
  }
};

}  // namespace quova

// The script host of the tests: it keeps each call in order as one line "name arguments...". Alone it
// answers from the settable answers below; wrapped around another host (the program's, say) it notes
// each call and hands it on, and the wrapped host answers.
#pragma once

#include <QStringList>
#include <mutex>

#include "program/script/ScriptHost.h"

namespace quova {

class RecordingScriptHost : public ScriptHost {
 public:
  explicit RecordingScriptHost(ScriptHost* wrapped = nullptr) : wrapped_(wrapped) {}

  QStringList calls() const;

  // The answers of a host that wraps none.
  bool jobIsInvalid = false;
  std::optional<bool> welcomeEnabled;  // nothing: no welcome controller
  std::optional<QString> recentChoice;
  QString recentPassword;
  std::optional<QStringList> filesChoice;
  QString filesPassword;
  std::optional<int> imageResizeChoice;

  void trackEvent(const QString& event, const QVariantMap& data) override;
  void runBackup(const QString& path, bool showWindow, const QString& source) override;
  void runDuplicateFileFinder(const QString& path, std::function<void(const QString& failure)> ended) override;
  void runScheduleForDeletion() override;
  void startVaultsendFromScriptWithFiles(const QStringList& files) override;
  bool editJob(const QString& path, const QString& source) override;
  std::optional<bool> toggleWelcome() override;
  void runAddComplete(QXZipArchive* archive) override;
  std::optional<QString> chooseRecentArchive(QString* password) override;
  std::optional<QStringList> chooseFilesForAdd(QXZipArchive* archive, QString* password) override;
  std::optional<int> chooseImageResize() override;
  std::shared_ptr<QXZipOperation> makeEmailOperation(QXZipArchive* archive, int sizeCode) override;
  void addScriptedArchive(Document* d) override;
  void removeScriptedArchive(Document* d) override;
  QList<Document*> scriptedArchives() const override;

 private:
  void note(const QString& call);
  ScriptHost* wrapped_;
  mutable std::mutex mutex_;
  QStringList calls_;
};

}  // namespace quova

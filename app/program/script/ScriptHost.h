// What the script commands ask of the application's parts that are not built yet: the tools' entry
// points (backup jobs and their window, the duplicate finder, the deletion schedule, secure sharing),
// usage events, the welcome page, the add-complete window, the recent-archive chooser, the files
// chooser of "add user files", the photo-size dialog and the e-mail operation; and the shell's list of
// scripted archives. ProgramScriptHost hands the tools' entry points and the scripted archives to the
// document controller, which reaches the tools through their own services, and usage events to the
// analytics bridge.
#pragma once

#include <QPointer>
#include <QVariantMap>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Document.h"

namespace quova {

class QXZipArchive;
class QXZipOperation;

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual void trackEvent(const QString& event, const QVariantMap& data) = 0;
  virtual void runBackup(const QString& path, bool showWindow, const QString& source) = 0;
  // `ended` gets the run's failure once it has ended (empty after a success).
  virtual void runDuplicateFileFinder(const QString& path, std::function<void(const QString& failure)> ended) = 0;
  virtual void runScheduleForDeletion() = 0;
  virtual void startVaultsendFromScriptWithFiles(const QStringList& files) = 0;
  // The backup window of a job file (kept as the controller's backupScriptWindowController): made,
  // given its source, then closed when the file is invalid (answers false) or run modally.
  virtual bool editJob(const QString& path, const QString& source) = 0;
  // Nothing when there is no shared welcome controller; else its flag after inverting it.
  virtual std::optional<bool> toggleWelcome() = 0;
  virtual void runAddComplete(QXZipArchive* archive) = 0;
  // The recent-archive chooser of the drop window: the chosen path and the typed password, or nothing.
  virtual std::optional<QString> chooseRecentArchive(QString* password) = 0;
  // The files chooser of "add user files": the confirmed paths and typed password, or nothing.
  virtual std::optional<QStringList> chooseFilesForAdd(QXZipArchive* archive, QString* password) = 0;
  // The photo-size dialog: the chosen size code, or nothing when cancelled.
  virtual std::optional<int> chooseImageResize() = 0;
  // The e-mail operation of an archive with a size code; null when there is none to queue.
  virtual std::shared_ptr<QXZipOperation> makeEmailOperation(QXZipArchive* archive, int sizeCode) = 0;

  virtual void addScriptedArchive(Document* d) {
    if (d && !scripted_.contains(d)) scripted_ << d;
  }
  virtual void removeScriptedArchive(Document* d) { scripted_.removeAll(d); }
  virtual QList<Document*> scriptedArchives() const {
    QList<Document*> out;
    for (const auto& d : scripted_)
      if (d) out << d.data();
    return out;
  }

 private:
  QList<QPointer<Document>> scripted_;
};

class QXDocumentController;

class ProgramScriptHost : public ScriptHost {
 public:
  explicit ProgramScriptHost(QXDocumentController* controller) : controller_(controller) {}
  // Through the analytics bridge.
  void trackEvent(const QString& event, const QVariantMap& data) override;
  void runBackup(const QString& path, bool showWindow, const QString& source) override;
  void runDuplicateFileFinder(const QString& path, std::function<void(const QString& failure)> ended) override;
  void runScheduleForDeletion() override;
  void startVaultsendFromScriptWithFiles(const QStringList& files) override;
  bool editJob(const QString& path, const QString& source) override;
  // The welcome window's flag, inverted (its window closes when it becomes NO).
  std::optional<bool> toggleWelcome() override;
  // The add-complete summary, run modally.
  void runAddComplete(QXZipArchive* archive) override;
  // The drop window's recent list, shown modally.
  std::optional<QString> chooseRecentArchive(QString* password) override;
  // The add-files panel of the script command, run modally without the add-way choices: the chosen paths and the typed password, nothing when cancelled.
  std::optional<QStringList> chooseFilesForAdd(QXZipArchive* archive, QString* password) override;
  std::optional<int> chooseImageResize() override;
  std::shared_ptr<QXZipOperation> makeEmailOperation(QXZipArchive* archive, int sizeCode) override;
  void addScriptedArchive(Document* d) override;
  void removeScriptedArchive(Document* d) override;
  QList<Document*> scriptedArchives() const override;

 private:
  QXDocumentController* controller_;
};

}  // namespace quova

// Opens archive entries in an application: the background extraction takes each entry (and, for a
// bundle, the members its icon and type need) to the private temporary directory, and every copy that
// is no bundle helper is opened on the main thread: with the chosen application's desktop entry, or
// with the file's default application; a file no application is set up for says so and offers the
// desktop's applications to choose from; a backup-job file is run as a backup job instead. Copies stay
// where they are, since the opened applications use them.
#pragma once

#include <QUrl>
#include <functional>

#include "core/documents/QXBackgroundExtractOperation.h"

namespace quova {

class QXOpenOperation : public QXBackgroundExtractOperation {
 public:
  // Where opened files go; the tests replace them.
  struct Hooks {
    std::function<bool(const QUrl& url)> openUrl;
    std::function<bool(const QString& path, const QString& application)> openFileWithApplication;
    // The backup-job runner: job file, show its window, source.
    std::function<void(const QString& path, bool showWindow, const QString& source)> runBackup;
  };
  static void setHooks(Hooks hooks);  // empty members restore the desktop's

  QXOpenOperation(QXZipArchive* archive, const EntryList& fileEntries);
  // Where an extracted backup-job file goes (the window that opened it passes its runner in).
  void setJobRunner(std::function<void(const QString& path)> runner) { jobRunner_ = std::move(runner); }
  QString openWithApplication() const;
  void setOpenWithApplication(const QString& application);
  // A package being installed (the type its extension names) is not opened when its content is of a
  // kind that runs (a script, a program, a desktop launcher): the desktop chooses by content, so it would
  // be handed to what runs it; an alert says so instead. Empty: any content.
  void setRequiredContentType(const QString& mimeType);
  QString caption() const override;
  const ExtractEntryList& fileEntries() const { return fileEntries_; }

  // The bundle helpers of the first entry, then one extract entry per given entry.
  ExtractEntryList entryArrayForFileEntries(const EntryList& entries);
  static ExtractEntryList entryArrayForBundleChildrenFileEntries(const EntryList& entries);
  // Main thread.
  void openFileURL(const QUrl& url);
  // The alert for a copy no application opens, with Open With... to choose one (main thread).
  void offerOpenWith(const QString& path);

  ExtractEntryList filesToExtract() override { return fileEntries_; }
  bool useNoPath() const override { return false; }
  bool useArchiveWideExtractTo() const override { return true; }
  void didExtractFileFromEntry(const ExtractEntryPtr& entry) override;
  void extractionFailedForEntry(const ExtractEntryPtr& entry, const QvErrorRef& error) override;

 private:
  std::function<void(const QString& path)> jobRunner_;
  ExtractEntryList fileEntries_;
  mutable std::mutex mutex_;
  QString application_;
  QString requiredType_;
};

}  // namespace quova

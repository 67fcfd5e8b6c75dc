// The document of one open archive. It owns one engine object (none when no archive type was
// recognised), one serial operation queue on which all archive work runs, the root of the entry tree,
// the document password and the per-member passwords, the tree's byte totals and the state flags that
// windows, scripts and operations set and read. Tree loading (QXZipArchiveTreeLoading.cpp) runs on the
// queue's thread and makes every tree change on the main thread.
//
// Engine delegates: an operation queued here becomes the engine's delegate only when it starts to run
// and stops being it when it ends (QXZipOperation::main), so a running call's callbacks never reach an
// operation that waits behind it.
#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/shell/ArchiveDocumentInterface.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/documents/ZipArchiveDelegate.h"
#include "platform/Document.h"
#include "platform/OperationQueue.h"
#include "qvengine/QvArcOptions.h"
#include "qvengine/QvArchive.h"

namespace Stratoline {
class CloudService;
}

namespace quova {

class QXZipOperation;

class QXZipArchive : public Document, public ArchiveDocumentInterface {
  Q_OBJECT

 public:
  // A document without an engine object; the tree is empty.
  explicit QXZipArchive(QObject* parent = nullptr);
  ~QXZipArchive() override;

  // Creation paths; each leaves the engine object unloaded.
  void initWithPath(const QString& path);
  void createWithName(const QString& path, const QString& type);
  // A new archive with no file yet gets the file of an empty archive of its type (the bytes the engine
  // leaves when the last member goes: Zip's end record, LHA's end mark), so its path names an archive
  // before anything is added. An existing file is left alone. Null, or the engine's error for an
  // archive that cannot be opened for output.
  QvErrorRef writeEmptyArchive();
  bool readFromFile(const QString& path, const QString& type, QString* error) override;
  void rebuildArchiveWithFileUrl(const QString& path);
  // Points the document at another archive file and loads it. With keepShownOnFailure, a load that
  // fails takes the document back to the archive it had (its file, password and cloud flag), so the
  // window stays on it.
  void rebuildArchiveWithRecentFileUrl(const QString& path, bool keepShownOnFailure = false);
  // What a document showed before another archive was loaded into it.
  struct ShownArchive {
    QString path, password;
    bool cloudFile = false;
  };
  // Back to that archive (main thread, nothing running on the engine); its load is the caller's.
  void restoreShownArchive(const ShownArchive& shown);
  void rebuildArchiveWithURL(const QString& path);

  // Queue.
  void performOperation(const std::shared_ptr<QXZipOperation>& operation, QvArchiveDelegate* engineDelegate = nullptr);
  void abortRunningOperation();
  bool isBusy() const override;
  // The delegate (the window's view controller) decides; without one the window may close.
  bool windowShouldClose() override;
  OperationQueue& operationQueue() { return queue_; }

  // Queues the load of a document that is not new, with the document's delegate as its delegate.
  void awakeFromNib();
  // Loads again a document whose file a download or an upload replaced, as awakeFromNib does: not a new
  // archive, nor a file of the cloud transfer folder in the temporary directory unless it is a cloud
  // archive, nor while the document is busy.
  void updateDownloadFileStatusAction();
  // One-shot: false keeps the next load from opening a single-member archive's content at once.
  void setNeedAutoOpenOnNextLoad(bool need) { autoOpenNextLoad_ = need; }
  // The document's window (makeWindow's), framed and cascaded; its load starts.
  void makeWindowControllers() override;
  static void increaseNumberOfWindow();
  static void decreaseNumberOfWindow();
  static int getNumberOfWindow();

  // A copy of the archive ("NAME copy.EXT") in a new untitled-archives folder, opened in its own window;
  // an empty untitled archive asks for a fresh untitled archive instead (newUntitledArchiveRequested).
  void duplicateDocument();

  // The title-bar rename: refuses a name that another item of the folder has ignoring case.
  void moveToPath(const QString& newPath, std::function<void(const QString& error)> completion = {});

  // The engine object (null without one). Used on the queue's thread.
  QvArchive* qvArchive() const { return qvArchive_.get(); }
  const std::shared_ptr<QXZipRootFolder>& rootFolder() const { return root_; }
  std::shared_ptr<ZipArchiveDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ZipArchiveDelegate>& delegate) { delegate_ = delegate; }

  QString password() const;
  void setPassword(const QString& password);
  void setMemberPassword(const QString& path, const QString& password);
  // The member's password, removed from the table; nullopt when it has none.
  std::optional<QString> takeMemberPassword(const QString& path);
  QString type();
  uint64_t compressedBytes() const { return compressedBytes_.load(); }
  uint64_t uncompressedBytes() const { return uncompressedBytes_.load(); }
  void setTotals(uint64_t compressed, uint64_t uncompressed);
  bool hasImages() const { return hasImages_.load(); }
  int64_t permissionState() const { return permissionState_.load(); }

  // True from the start of the destructor: no new work may be queued for the archive (previews are
  // refused, an operation finishes unrun).
  bool isGoing() const { return going_.load(); }

  // The engine's facts (false, 0 or "" without an engine object). The main thread reads the engine only
  // while no operation is queued; while one is, it reads the snapshot taken when the operation was queued
  // or the last one had done with the engine (the engine is not thread-safe).
  bool isLoaded() const;
  bool isFullyLoaded() const;
  bool isEmpty() const;
  bool alreadyExists() const;
  bool isReadOnly() const;
  bool encryptedFilesAreLoaded() const;
  bool hasDuplicateReferences() const;
  int64_t itemCount() const;
  int64_t filesCount() const;
  bool spansMultipleFiles() const;
  QString archiveName() const;
  void setArchiveName(const QString& name);
  std::shared_ptr<QvArcSupportInfo> supportInfo() const;
  QString getArcLibErrorString(const QvErrorDescription& error, int64_t level) const;
  // The error with its text: the description it has, else the engine's message for its code.
  QvErrorRef describedError(const QvErrorRef& error) const;
  bool isNewArchive() const { return isNew_; }
  bool isUnsavedTmpArchive() const;
  bool isSplit();
  // Loads the directory with the document password; the error, or null. Code 2 without an engine object.
  QvErrorRef loadAllFiles();

  // Engine-facing calls (queue thread): the engine's error, or null on success.
  QvErrorRef addFiles(const QStringList& paths, const QString& basePath, const QString& targetPath);
  QvErrorRef updateFiles(const QStringList& paths, const QString& basePath, const QString& targetPath);
  QvErrorRef freshenFiles(const QStringList& paths, const QString& basePath, const QString& targetPath);
  // With treeSettled given, a delete of files alone whose member count came out as expected also
  // takes the sizes out of the totals and the folders above them, setting *treeSettled: the tree then
  // matches the archive without being read again.
  QvErrorRef deleteFiles(const EntryList& entries, bool* treeSettled = nullptr);
  // Entries empty: every member.
  QvErrorRef extractFiles(const EntryList& entries, const QString& directory);
  QvErrorRef testFiles(int option);
  QvErrorRef encryptArchive();
  // Renames one member; a sibling of that name (ignoring case) is refused with its own alert and the
  // rename sheet again, and answers no error. On success the entry leaves the tree (the operation adds
  // it again under its new path).
  QvErrorRef renameFile(const EntryPtr& entry, const QString& newPath);
  // Moves members to new paths (same order) in one engine call; a target folder already holding the
  // name is refused with the move alert and the move sheet again, and answers no error.
  QvErrorRef moveFiles(const EntryList& entries, const QStringList& newPaths);
  // Tries the password on the members the options name (Zip and Zipx only; others answer nothing).
  QvErrorRef passwordCheck(const QvArcExtractOptions& extract);
  // New entries of the members a bundle needs to be shown (its Info.plist, executables, previews and
  // icons), in archive order.
  EntryList scanForRequiredBundleFilesIn(const QXZipFolder* folder);
  // What runs after the error alert of a failed rename or move (the sheet again), or nothing.
  void setAfterErrorAlertBlock(std::function<void()> block);
  std::function<void()> afterErrorAlertBlock() const;
  // Hand the delegate the rename or move sheet again; main thread, waited for.
  void reshowRenameSheet(const EntryPtr& entry);
  void reshowMoveSheet(const EntryList& entries);
  // The engine's encryption option for the document's choice: 5, 3, 0, or 2 (none).
  int getEncryptionMethod();
  bool supportDuplicateReference();
  bool hasEncryptFile();
  QString standardArchiveExtension();
  void getOriginalPermissionState();
  void restorePermissionState();

  // Tree loading (queue thread).
  void forceLoadChildrenOf(const std::optional<QString>& prefix, bool includeBundleContents);
  void updateChildrenOf(const std::optional<QStringList>& prefixes, bool includeBundleContents);
  void update() { forceLoadChildrenOf(std::nullopt, false); }
  void refreshFileEntries();
  void removeSubFilesOfChildren(const EntryList& entries);
  // Takes each entry out of its parent folder, in order, a slice of entries per main-thread hop.
  void removeFromParents(const EntryList& entries);
  void pruneEmptyFoldersOnFolder(QXZipFolder* folder);
  static int getNumberOfFoldersInZipFolder(const QXZipFolder* folder);
  static bool isImageExtension(const QString& extension);
  static bool containImageInFiles(const EntryList& entries);

  // State flags set and read by windows, scripts and operations.
  std::atomic<bool> showCurrentFileName{false};
  std::atomic<bool> hideAddComplete{false};
  std::atomic<bool> creatFromJob{false};
  // Adds take in dot-files and dot-folders too (a job's sources, where hidden files are ordinary ones).
  std::atomic<bool> includeHiddenFiles{false};
  std::atomic<bool> creatFromSaveAs{false};
  std::atomic<bool> isCloudFile{false};
  // A cloud archive to upload to its cloud folder after an add, and to show again after that upload.
  std::atomic<bool> needUpload{false};
  std::atomic<bool> needReopen{false};
  // The drop window's lists: a cloud archive and the service of the folder it came from (main thread).
  bool isCloudArchive() const override { return isCloudFile.load(); }
  const void* relatedCloudService() const override { return relatedCloudService_.get(); }
  void setRelatedCloudService(std::shared_ptr<Stratoline::CloudService> service) { relatedCloudService_ = std::move(service); }
  std::atomic<bool> isInApplyAll{false};
  std::atomic<bool> isDisplayed{false};
  std::atomic<bool> burnedToDisc{false};
  std::atomic<bool> hasAddMovedFile{false};
  std::atomic<bool> addNewFolderForMove{false};
  std::atomic<int> backupEncryptionMethod{0};
  std::atomic<uint64_t> saveAsEncryptionMethod{0};
  std::atomic<int64_t> defaultImageResize{0};

 signals:
  // Around each change of the document keys ("uncompressedBytes", "compressedBytes", "itemCount",
  // "filesCount", "archiveName").
  void keysAboutToChange(const QStringList& keys);
  void keysChanged(const QStringList& keys);
  // Duplicating an empty untitled archive: whoever makes untitled archives makes a new one.
  void newUntitledArchiveRequested();

 protected:
  // The window of the document; none here. The application's archive document answers the archive
  // window.
  virtual QWidget* makeWindow();

 private:
  enum class WriteKind { Add, Update, Freshen, Move };
  // The keys a change of the totals announces.
  static const QStringList& totalKeys();
  // A delete of these files took their sizes out of the archive: out of the totals and the member
  // folders above them too, in one hop (queue thread, the files still in the tree).
  void settleSizesAfterDelete(const EntryList& files);
  QvErrorRef writeFiles(WriteKind kind, const QStringList& paths, const QString& basePath, const QString& targetPath);
  void replaceEngine(const QString& path, const std::optional<std::string>& type);
  void recordPermissions(int64_t fallback);
  void queueLoad(const std::optional<ShownArchive>& restoreOnFailure = std::nullopt);
  void removeRenamedEntries(const EntryList& entries, const QStringList& newPaths);
  QvErrorRef renameFailed(QvErrorRef error, std::function<void()> reshowSheet);
  void loadChildren(const std::optional<QStringList>& prefixes, bool includeBundleContents, bool update);

  std::unique_ptr<QvArchive> qvArchive_;
  OperationQueue queue_{1};
  std::shared_ptr<QXZipRootFolder> root_;
  mutable std::mutex mutex_;
  struct EngineFacts {
    bool empty = true, exists = false, readOnly = false, encrypted = false, duplicates = false;
    bool loaded = false, fullyLoaded = false;
    int64_t items = 0, parts = 0;
  };
  // A worker may read the engine; the main thread only while no operation is queued.
  bool mayReadEngineNow() const;
  template <typename T>
  T engineFact(T EngineFacts::*fact, T (QvArchive::*read)() const) const;
  mutable std::mutex factsMutex_;
  mutable EngineFacts facts_;

 public:
  // Takes the snapshot; called by an operation on its worker when it has done with the engine.
  void refreshEngineFacts() const;

 private:
  QString password_;
  QHash<QString, QString> memberPasswords_;
  std::optional<QString> type_;
  std::shared_ptr<Stratoline::CloudService> relatedCloudService_;
  std::atomic<uint64_t> compressedBytes_{0};
  std::atomic<uint64_t> uncompressedBytes_{0};
  std::atomic<bool> hasImages_{false};
  std::atomic<bool> going_{false};
  bool isNew_ = false;
  bool autoOpenNextLoad_ = true;
  std::atomic<int> splitState_{0};  // 0 undecided, 1 decided no, 2 decided yes
  std::atomic<int64_t> permissionState_{0};
  std::weak_ptr<ZipArchiveDelegate> delegate_;
  std::function<void()> afterErrorAlert_;
};

}  // namespace quova

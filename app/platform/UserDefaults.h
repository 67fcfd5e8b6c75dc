// The application's settings: a user layer kept in an INI file (QSettings) over a registered layer that
// lives in memory only and is never written. A reader gets the user's value, else the registered one.
// URLs are stored as their text; a key holding "/", "\" or "%" (a path used as a key) is stored
// percent-encoded, so QSettings never takes it for a group. Every call is thread-safe; changed(key) is
// emitted on the thread that made the change. The user layer is read from the file once and kept in
// memory, so a reader always gets the newest values; after a change the store's thread (its event loop)
// makes the file's text, and the store's writing thread puts it on disk, never the store's thread itself,
// since the flush to disk waits on the disk. synchronize() and the destructor wait for the write.
// A file that cannot be read (not a regular file, unreadable, too large, not in the INI format, or
// locked by a writer) is never written over: the store goes on in memory alone, over what it had read
// before (at the start, nothing: the registered defaults), and readFailure() says why.
#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quova {

class UserDefaults : public QObject {
  Q_OBJECT

 public:
  // A store over that INI file; an empty path keeps the user layer in memory (for tests).
  explicit UserDefaults(const QString& iniPath);
  ~UserDefaults() override;

  // The store of the application: Quova/Quova.ini in the XDG config folder, made on first use.
  static UserDefaults& standard();
  // Replaces the application's store (tests); nullptr makes the next standard() read the environment again.
  static void setStandard(std::unique_ptr<UserDefaults> store);
  static QString standardPath();

  void registerDefaults(const QVariantMap& values);

  QVariant object(const QString& key) const;
  bool contains(const QString& key) const { return object(key).isValid(); }
  bool hasUserValue(const QString& key) const;
  bool boolForKey(const QString& key) const;
  qint64 integerForKey(const QString& key) const;
  QString stringForKey(const QString& key) const;
  QVariantList arrayForKey(const QString& key) const;
  QStringList stringArrayForKey(const QString& key) const;
  QVariantMap dictionaryForKey(const QString& key) const;
  QUrl urlForKey(const QString& key) const;

  void setObject(const QString& key, const QVariant& value);
  void setBool(const QString& key, bool v) { setObject(key, v); }
  void setInteger(const QString& key, qint64 v) { setObject(key, v); }
  void setUrl(const QString& key, const QUrl& url) { setObject(key, url.toString()); }
  void removeObject(const QString& key);
  // Read, change and write one value under the store's lock, so concurrent updates lose nothing.
  void update(const QString& key, const std::function<QVariant(const QVariant&)>& change);
  // Writes pending changes to the file and waits until they are on disk; takes in what another program
  // wrote to the file meanwhile (for the keys this store has not changed since).
  void synchronize();
  QString path() const { return path_; }
  // Why the file could not be read, as a sentence naming it; empty while it could. Once it could not, the
  // store keeps its values in memory only, for the rest of its life.
  QString readFailure() const;
  // Counts the writes of the file that have completed (tests).
  uint64_t writesCompleted() const;
  // Runs on the writing thread just before a written text takes the file's place (tests).
  void setBeforeReplace(std::function<void()> hook);

  static QString encodeKey(const QString& key);
  static QString decodeKey(const QString& stored);

 signals:
  void changed(const QString& key);
  // The file could not be read after the store was made (queued to the store's thread).
  void readFailed();

 protected:
  bool event(QEvent* e) override;

 private:
  // The file's identity after its last read or write, to notice another program's write.
  struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp stampOf(const QByteArray& path);

  QVariant userValue(const QString& key) const;  // lock held
  void noteChange(const QString& stored);         // lock held
  void load();                                    // lock held
  QString unreadableBecause() const;              // lock held; empty when the file may be read
  void takeInOtherWrites();                       // lock held
  // Makes the file's text of the newest values and hands it to the writing thread; returns its number.
  uint64_t queueWrite(bool takeInOthers = true);  // lock held
  uint64_t redoWrite();  // lock held; after a dropped text, queues it anew (its number; else 0)
  void waitForWrite(uint64_t number);
  void writeLoop();

  const QString path_;
  const QByteArray filePath_;  // encoded for the system calls
  mutable std::recursive_mutex mutex_;
  QVariantMap values_;  // the user layer, by stored key
  QVariantMap registered_;
  QSet<QString> changedKeys_;  // changed since the last text was made
  bool updatePosted_ = false;
  FileStamp stamp_;
  QString readFailure_;  // once set, nothing is read or written again
  bool made_ = false;    // past the first reading

  // The writing thread, started at the first write: it writes only the newest text handed to it.
  mutable std::mutex writeMutex_;
  std::condition_variable writeWake_;
  std::condition_variable writeDone_;
  QByteArray pendingText_;
  QSet<QString> pendingKeys_;  // changed in the texts waiting, until one is on disk
  bool pendingChecked_ = true;  // whether the text is dropped when the file changed under it
  QSet<QString> droppedKeys_;  // changed in dropped texts
  bool redo_ = false;
  std::function<void()> beforeReplace_;
  uint64_t queued_ = 0, written_ = 0, writesCompleted_ = 0;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace quova

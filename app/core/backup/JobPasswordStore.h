// Where a job keeps the password it is saved with: one secret per job file, found by the file's
// canonical path. The desktop's secret service (libsecret, schema "org.quova.BackupJob" with the
// attribute "job-file") holds them; tests install the in-memory store. A password never goes into a
// job file, the log or a command line.
#pragma once

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace quova {

class JobPasswordStore {
 public:
  virtual ~JobPasswordStore() = default;
  // Stores (or replaces) the job's password; false when the store refused it.
  virtual bool store(const QString& jobFile, const QString& password) = 0;
  // The job's password; nothing when there is none (or the store cannot be reached).
  virtual std::optional<QString> lookup(const QString& jobFile) = 0;
  // Removes the job's password; removing one that is not there is not an error.
  virtual void remove(const QString& jobFile) = 0;

  // The key of a job file: its canonical path when it exists, else its clean absolute path.
  static QString keyForJobFile(const QString& jobFile);

  static JobPasswordStore& shared();
  static void setShared(JobPasswordStore* store);  // nullptr restores the secret service
};

// The secret service through libsecret (synchronous calls; they may block on the session bus).
class SecretServiceJobPasswordStore final : public JobPasswordStore {
 public:
  bool store(const QString& jobFile, const QString& password) override;
  std::optional<QString> lookup(const QString& jobFile) override;
  void remove(const QString& jobFile) override;
};

// Passwords in memory, keyed like the secret service's items.
class MemoryJobPasswordStore final : public JobPasswordStore {
 public:
  bool store(const QString& jobFile, const QString& password) override;
  std::optional<QString> lookup(const QString& jobFile) override;
  void remove(const QString& jobFile) override;
  int count() const;

 private:
  mutable std::mutex mutex_;
  QHash<QString, QString> items_;
};

}  // namespace quova

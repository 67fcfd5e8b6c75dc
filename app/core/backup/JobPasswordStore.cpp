// The job password stores. The libsecret items are made with the schema "org.quova.BackupJob"; the
// label names the job file, the secret is the password's UTF-8 text.
#include "core/backup/JobPasswordStore.h"

#include <QDir>
#include <QFileInfo>

#undef signals
#include <libsecret/secret.h>
// Stores, finds and removes passwords by job file, through libsecret or in a hash in memory. Both
// stores turn the file's path into a key with keyForJobFile, so a job reached through a symbolic
// link finds the same secret. shared() hands out the installed store, or else the libsecret one.
// Qt's `signals` macro is taken away around the libsecret header, whose GLib headers use that word
// as a name, and is put back here.
#define signals Q_SIGNALS

namespace quova {
namespace {

// Not owned: whoever installs a store keeps it alive until another one or nullptr is set.
JobPasswordStore* g_store = nullptr;

// Items are matched by the schema's name and the attribute, so changing either would leave stored
// passwords unfound.
const SecretSchema* jobSchema() {
  static const SecretSchema schema = {
      "org.quova.BackupJob",
      SECRET_SCHEMA_NONE,
      {{"job-file", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

}  // namespace

QString JobPasswordStore::keyForJobFile(const QString& jobFile) {
  const QFileInfo info(jobFile);
  const QString canonical = info.canonicalFilePath();
  if (!canonical.isEmpty()) return canonical;
  // A file not made yet has the key it will have once it is: its folder's canonical path and its name.
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  // Example: with "/home/link" pointing to "/data", a new "/home/link/a.job" gets "/data/a.job",
  // the same key as after it is written. When the folder does not exist either, the clean absolute
  // path is used.
  return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir::cleanPath(folder + "/" + info.fileName());
}

JobPasswordStore& JobPasswordStore::shared() {
  static SecretServiceJobPasswordStore service;
  return g_store != nullptr ? *g_store : service;
}

void JobPasswordStore::setShared(JobPasswordStore* store) { g_store = store; }

bool SecretServiceJobPasswordStore::store(const QString& jobFile, const QString& password) {
  const QByteArray key = keyForJobFile(jobFile).toUtf8();
  const QByteArray label = "Quova job " + key;
  const QByteArray secret = password.toUtf8();
  GError* error = nullptr;
  const gboolean ok = secret_password_store_sync(jobSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                 secret.constData(), nullptr, &error, "job-file", key.constData(),
                                                 nullptr);
  if (error != nullptr) g_error_free(error);
  return ok != FALSE;
}

std::optional<QString> SecretServiceJobPasswordStore::lookup(const QString& jobFile) {
  const QByteArray key = keyForJobFile(jobFile).toUtf8();
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(jobSchema(), nullptr, &error, "job-file", key.constData(), nullptr);
  if (error != nullptr) g_error_free(error);
  // A missing item and a failed call both end here. A stored empty password is a value, not
  // nullopt.
  if (secret == nullptr) return std::nullopt;
  const QString password = QString::fromUtf8(secret);
  // The text has been copied by now. Memory from libsecret goes back through its own function,
  // which also wipes it.
  secret_password_free(secret);
  return password;
}

void SecretServiceJobPasswordStore::remove(const QString& jobFile) {
  const QByteArray key = keyForJobFile(jobFile).toUtf8();
  GError* error = nullptr;
  secret_password_clear_sync(jobSchema(), nullptr, &error, "job-file", key.constData(), nullptr);
  if (error != nullptr) g_error_free(error);
}

bool MemoryJobPasswordStore::store(const QString& jobFile, const QString& password) {
  std::lock_guard lock(mutex_);
  items_.insert(keyForJobFile(jobFile), password);
  return true;
}

std::optional<QString> MemoryJobPasswordStore::lookup(const QString& jobFile) {
  std::lock_guard lock(mutex_);
  const auto it = items_.constFind(keyForJobFile(jobFile));
  if (it == items_.constEnd()) return std::nullopt;
  // The value is copied while the lock is held, so a later remove() does not touch it.
  return *it;
}

void MemoryJobPasswordStore::remove(const QString& jobFile) {
  std::lock_guard lock(mutex_);
  items_.remove(keyForJobFile(jobFile));
}

int MemoryJobPasswordStore::count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(items_.size());
}

}  // namespace quova

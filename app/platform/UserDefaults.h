// The application's settings: a user layer kept in an INI file (QSettings) over a registered layer that
// lives in memory only and is never written. A reader gets the user's value, else the registered one.
// URLs are stored as their text; a key holding "/", "\" or "%" (a path used as a key) is stored
// percent-encoded, so QSettings never takes it for a group. Every call is thread-safe; changed(key) is
// emitted on the thread that made the change.
#pragma once

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <mutex>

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
  // Writes pending changes to the file.
  void synchronize();
  QString path() const { return path_; }

  static QString encodeKey(const QString& key);
  static QString decodeKey(const QString& stored);

 signals:
  void changed(const QString& key);

 private:
  QVariant userValue(const QString& key) const;  // lock held

  const QString path_;
  mutable std::recursive_mutex mutex_;
  std::unique_ptr<QSettings> settings_;  // null for a memory store
  QVariantMap memory_;
  QVariantMap registered_;
};

}  // namespace quova

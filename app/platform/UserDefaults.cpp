// QSettings does the INI work; the lock makes one instance safe to share between threads. Keys are
// encoded only when they hold one of the three special characters, so ordinary keys stay readable.
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quova {
namespace {

std::mutex g_standardMutex;
std::unique_ptr<UserDefaults> g_standard;

}  // namespace

UserDefaults::UserDefaults(const QString& iniPath) : path_(iniPath) {
  if (!path_.isEmpty()) settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
}

UserDefaults::~UserDefaults() {
  if (settings_) settings_->sync();
}

QString UserDefaults::standardPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quova/Quova.ini";
}

UserDefaults& UserDefaults::standard() {
  std::lock_guard lock(g_standardMutex);
  if (!g_standard) g_standard = std::make_unique<UserDefaults>(standardPath());
  return *g_standard;
}

void UserDefaults::setStandard(std::unique_ptr<UserDefaults> store) {
  std::lock_guard lock(g_standardMutex);
  g_standard = std::move(store);
}

QString UserDefaults::encodeKey(const QString& key) {
  if (!key.contains('/') && !key.contains('\\') && !key.contains('%')) return key;
  QString out;
  for (QChar c : key) {
    if (c == '%') out += "%25";
    else if (c == '/') out += "%2F";
    else if (c == '\\') out += "%5C";
    else out += c;
  }
  return out;
}

QString UserDefaults::decodeKey(const QString& stored) {
  if (!stored.contains('%')) return stored;
  QString out;
  for (qsizetype i = 0; i < stored.size(); ++i) {
    if (stored[i] == '%' && i + 2 < stored.size()) {
      const QString code = stored.mid(i + 1, 2).toUpper();
      if (code == "25") { out += '%'; i += 2; continue; }
      if (code == "2F") { out += '/'; i += 2; continue; }
      if (code == "5C") { out += '\\'; i += 2; continue; }
    }
    out += stored[i];
  }
  return out;
}

void UserDefaults::registerDefaults(const QVariantMap& values) {
  std::lock_guard lock(mutex_);
  for (auto it = values.begin(); it != values.end(); ++it) registered_[it.key()] = it.value();
}

QVariant UserDefaults::userValue(const QString& key) const {
  if (settings_) return settings_->value(encodeKey(key));
  return memory_.value(key);
}

bool UserDefaults::hasUserValue(const QString& key) const {
  std::lock_guard lock(mutex_);
  return userValue(key).isValid();
}

QVariant UserDefaults::object(const QString& key) const {
  std::lock_guard lock(mutex_);
  QVariant v = userValue(key);
  return v.isValid() ? v : registered_.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().toLower();
    return s == "true" || s == "yes" || s.toLongLong() != 0;
  }
  return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::QString && (v.toString() == "true" || v.toString() == "false"))
    return v.toString() == "true" ? 1 : 0;
  return v.toLongLong();
}

QString UserDefaults::stringForKey(const QString& key) const {
  const QVariant v = object(key);
  return v.canConvert<QString>() ? v.toString() : QString();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::QStringList) {
    QVariantList l;
    for (const auto& s : v.toStringList()) l << s;
    return l;
  }
  if (v.typeId() == QMetaType::QString) return v.toString().isEmpty() ? QVariantList() : QVariantList{v};
  return v.toList();
}

QStringList UserDefaults::stringArrayForKey(const QString& key) const {
  QStringList out;
  for (const auto& v : arrayForKey(key)) out << v.toString();
  return out;
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const { return object(key).toMap(); }

QUrl UserDefaults::urlForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::QUrl) return v.toUrl();
  const QString s = v.toString();
  if (s.isEmpty()) return QUrl();
  return s.startsWith('/') ? QUrl::fromLocalFile(s) : QUrl(s);
}

void UserDefaults::setObject(const QString& key, const QVariant& value) {
  if (!value.isValid()) {
    removeObject(key);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (settings_) settings_->setValue(encodeKey(key), value);
    else memory_[key] = value;
  }
  emit changed(key);
}

void UserDefaults::removeObject(const QString& key) {
  {
    std::lock_guard lock(mutex_);
    if (settings_) settings_->remove(encodeKey(key));
    else memory_.remove(key);
  }
  emit changed(key);
}

void UserDefaults::update(const QString& key, const std::function<QVariant(const QVariant&)>& change) {
  {
    std::lock_guard lock(mutex_);
    QVariant current = userValue(key);
    if (!current.isValid()) current = registered_.value(key);
    const QVariant next = change(current);
    if (settings_) {
      if (next.isValid()) settings_->setValue(encodeKey(key), next);
      else settings_->remove(encodeKey(key));
    } else if (next.isValid()) {
      memory_[key] = next;
    } else {
      memory_.remove(key);
    }
  }
  emit changed(key);
}

void UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  if (settings_) settings_->sync();
}

}  // namespace quova

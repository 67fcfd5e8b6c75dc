// A notification record of the update check: a dictionary of "nid" (text), "expires" (a date),
// "dialogURL" and "landingURL" (texts), as stored in the user defaults. A stored "expires" that is no
// date counts as absent.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace quova::UpdateNotification {

inline QString nid(const QVariantMap& r) { return r.value("nid").toString(); }
inline QDateTime expires(const QVariantMap& r) {
  const QVariant v = r.value("expires");
  return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}
inline QString dialogURL(const QVariantMap& r) { return r.value("dialogURL").toString(); }
inline QString landingURL(const QVariantMap& r) { return r.value("landingURL").toString(); }
inline bool hasBothURLs(const QVariantMap& r) { return r.contains("dialogURL") && r.contains("landingURL"); }
// The notification that resets every stored one.
inline bool isReset(const QString& nid) { return nid.compare("nid0", Qt::CaseInsensitive) == 0; }

}  // namespace quova::UpdateNotification

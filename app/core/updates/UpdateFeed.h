// The update service's reply: a comment line, then the XML feed of notifications. The feed is read
// level by level: "c4u" holds "notification" elements (attributes "id" and "expires", in days), each
// holding "url" elements of type "dialog" or "landing" whose text is the page's address. An element out
// of place, a missing attribute or another url type spoils the whole feed; a notification without both
// addresses is dropped, except the reset notification "NID0".
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <optional>

namespace quova::UpdateFeed {

// The XML text of a reply: from the first "<" after the first "-->" to the end ("" when there is no
// "<" there); nothing when the reply is too short, starts with a zero byte or has no marker.
std::optional<QByteArray> xmlText(const QByteArray& reply);
// The notification records of a feed, in feed order, "expires" counted from `now`; nothing when the
// feed does not parse.
std::optional<QList<QVariantMap>> parse(const QByteArray& xml, const QDateTime& now);

}  // namespace quova::UpdateFeed

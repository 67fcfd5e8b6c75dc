// Feeds a reply of the update service to the feed reader: it must end without a crash, and every
// record it gives has an id and an expiry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QDateTime>

#include "core/updates/UpdateFeed.h"
#include "core/updates/UpdateNotification.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto xml = quova::UpdateFeed::xmlText(reply);
  if (!xml) return 0;
  const auto records = quova::UpdateFeed::parse(*xml, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
  if (!records) return 0;
  for (const QVariantMap& r : *records)
    if (!r.contains("nid") || !r.contains("expires")) std::abort();
  return 0;
}

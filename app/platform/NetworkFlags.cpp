// Disconnected (by the system's report) or a failed lookup is not reachable; a captive portal needs the
// user's intervention; an address of this machine is local and direct.
#include "platform/NetworkFlags.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInformation>

namespace quova {

std::optional<std::uint32_t> NetworkFlags::forHost(const QString& host) {
  using namespace ReachabilityFlag;
  std::uint32_t flags = 0;
  if (QNetworkInformation::instance() == nullptr) QNetworkInformation::loadDefaultBackend();
  if (const QNetworkInformation* info = QNetworkInformation::instance()) {
    const auto r = info->reachability();
    if (r == QNetworkInformation::Reachability::Disconnected) return flags;
    if (info->supports(QNetworkInformation::Feature::CaptivePortal) && info->isBehindCaptivePortal())
      flags |= ConnectionRequired | InterventionRequired;
  }
  if (host.isEmpty()) return flags | Reachable;
  QHostAddress literal(host);
  QList<QHostAddress> addresses;
  if (!literal.isNull()) {
    addresses << literal;
  } else {
    const QHostInfo found = QHostInfo::fromName(host);
    if (found.error() != QHostInfo::NoError) return flags;
    addresses = found.addresses();
  }
  if (addresses.isEmpty()) return flags;
  flags |= Reachable;
  if (addresses.first().isLoopback()) flags |= IsLocalAddress | IsDirect;
  return flags;
}

}  // namespace quova

// Reachability flags of a host, in place of the desktop's network-reachability service: the system's
// connectivity (QNetworkInformation, when a backend loads) combined with a lookup of the host name.
// The bits are the ones the application's reachability rules test.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace quova {

namespace ReachabilityFlag {
constexpr std::uint32_t TransientConnection = 1u << 0;
constexpr std::uint32_t Reachable = 1u << 1;
constexpr std::uint32_t ConnectionRequired = 1u << 2;
constexpr std::uint32_t ConnectionOnTraffic = 1u << 3;
constexpr std::uint32_t InterventionRequired = 1u << 4;
constexpr std::uint32_t ConnectionOnDemand = 1u << 5;
constexpr std::uint32_t IsLocalAddress = 1u << 16;
constexpr std::uint32_t IsDirect = 1u << 17;
}  // namespace ReachabilityFlag

class NetworkFlags {
 public:
  // The flags for reaching `host` (an empty host: the network as a whole); nothing when unknown.
  // Blocks while the host name is looked up.
  static std::optional<std::uint32_t> forHost(const QString& host);
};

}  // namespace quova

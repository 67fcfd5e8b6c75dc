// The host is looked up when the status is asked for; the notifier follows QNetworkInformation's
// reachability signal.
#include "base/shell/Reachability.h"

#include <QNetworkInformation>

#include "base/shell/QXLogger.h"
#include "platform/NetworkFlags.h"
#include "platform/NotificationCenter.h"

namespace quova {

using namespace ReachabilityFlag;

// Answers whether a host can be reached by fetching flags on request and reducing them to 0 or 1.
// The factory functions refuse unusable hosts with null; the flag source set here captures this
// object and is asked afresh by each query, so no status is cached. The notifier is independent of
// the flags and also captures this object, which is why the destructor disconnects it.
Reachability::Reachability(QString host) : host_(std::move(host)) {
  source_ = [this]() { return NetworkFlags::forHost(host_); };
}

Reachability::~Reachability() { stopNotifier(); }

std::unique_ptr<Reachability> Reachability::reachabilityWithHostName(const QString& host) {
  if (host.trimmed().isEmpty() || host.contains('/') || host.contains(' ')) return nullptr;
  return std::unique_ptr<Reachability>(new Reachability(host));
}

std::unique_ptr<Reachability> Reachability::reachabilityWithAddress(const QHostAddress& address) {
  if (address.isNull()) return nullptr;
  // The zero address stands for the network as a whole.
  const QString host = address == QHostAddress(QHostAddress::AnyIPv4) ? QString() : address.toString();
  return std::unique_ptr<Reachability>(new Reachability(host));
}

std::unique_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
  return reachabilityWithAddress(QHostAddress(QHostAddress::AnyIPv4));
}

// No value means the flags are unknown, which callers treat as not reachable and as no connection
// required. The test is needed because calling an empty std::function throws.
std::optional<std::uint32_t> Reachability::flags() const { return source_ ? source_() : std::nullopt; }

QString Reachability::flagsLine(std::uint32_t f) {
  // Each flag has a fixed place, with "-" when unset: Reachable and ConnectionRequired alone give
  // "R -c-----".
  auto bit = [f](std::uint32_t b, char c) { return QChar(f & b ? c : '-'); };
  return QString("Reachability Flag Status: %1 %2%3%4%5%6%7%8 %9\n")
      .arg(bit(Reachable, 'R'), bit(TransientConnection, 't'), bit(ConnectionRequired, 'c'),
           bit(ConnectionOnTraffic, 'C'), bit(InterventionRequired, 'i'), bit(ConnectionOnDemand, 'D'),
           bit(IsLocalAddress, 'l'), bit(IsDirect, 'd'), "networkStatusForFlags");
}

int Reachability::networkStatusForFlags(std::uint32_t f) {
  QXLog_(flagsLine(f));
  if (!(f & Reachable)) return 0;
  if (!(f & ConnectionRequired)) return 1;
  // Reachable, ConnectionRequired and ConnectionOnDemand together give 1; adding
  // InterventionRequired gives 0.
  if ((f & (ConnectionOnDemand | ConnectionOnTraffic)) && !(f & InterventionRequired)) return 1;
  return 0;
}

int Reachability::currentReachabilityStatus() const {
  const auto f = flags();
  return f ? networkStatusForFlags(*f) : 0;
}

bool Reachability::connectionRequired() const {
  const auto f = flags();
  return f && (*f & ConnectionRequired);
}

bool Reachability::startNotifier() {
  // A second connection would post each change twice and overwrite the handle needed to disconnect
  // the first.
  if (notifier_) return true;
  if (QNetworkInformation::instance() == nullptr && !QNetworkInformation::loadDefaultBackend()) return false;
  notifier_ = QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged,
                               [this](QNetworkInformation::Reachability) {
                                 // Posted for any change, better or worse and whatever the host,
                                 // so receivers have to ask for the status themselves.
                                 NotificationCenter::defaultCenter().post("kNetworkReachabilityChangedNotification", {}, {}, this);
                               });
  return static_cast<bool>(notifier_);
}

void Reachability::stopNotifier() {
  if (notifier_) QObject::disconnect(notifier_);
  notifier_ = {};
}

}  // namespace quova

// Whether a host can be reached, asked before every network feature: status 0 not reachable, 1
// reachable. The flags come from the platform (NetworkFlags) or, in tests, from a set source; the status
// rule: not reachable is 0; reachable is 1 unless a connection is required that neither comes on demand
// or on traffic without intervention. Each evaluation logs the flags in one line. While the notifier
// runs, a change of the system's connectivity posts "kNetworkReachabilityChangedNotification".
#pragma once

#include <QHostAddress>
#include <QMetaObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quova {

class Reachability {
 public:
  using FlagSource = std::function<std::optional<std::uint32_t>()>;

  ~Reachability();
  static std::unique_ptr<Reachability> reachabilityWithHostName(const QString& host);
  static std::unique_ptr<Reachability> reachabilityWithAddress(const QHostAddress& address);
  static std::unique_ptr<Reachability> reachabilityForInternetConnection();

  int currentReachabilityStatus() const;
  static int networkStatusForFlags(std::uint32_t flags);
  bool connectionRequired() const;
  bool startNotifier();
  void stopNotifier();

  QString host() const { return host_; }
  // Tests: the flags to answer in place of the platform's.
  void setFlagSource(FlagSource source) { source_ = std::move(source); }
  // The line logged for flags, as networkStatusForFlags writes it.
  static QString flagsLine(std::uint32_t flags);

 private:
  explicit Reachability(QString host);
  std::optional<std::uint32_t> flags() const;

  QString host_;
  FlagSource source_;
  QMetaObject::Connection notifier_;
};

}  // namespace quova

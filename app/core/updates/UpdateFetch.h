// One HTTP(S) GET for the update check, made on the calling thread (the fetch queue's): a
// QNetworkAccessManager in a local event loop, certificate checks on. A reply over the size cap, one
// that does not arrive within the time limit, an error status and a cancelled wait all fail, with a
// sentence that says why.
#pragma once

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

namespace quova::UpdateFetch {

constexpr qint64 kReplyCap = 1 << 20;
constexpr std::chrono::milliseconds kTimeout{30000};

// `cancelled` is asked every 100 ms; true ends the wait as a failure. On failure `why` (when given)
// says what went wrong.
std::optional<QByteArray> get(const QUrl& url, std::chrono::milliseconds timeout = kTimeout,
                              const std::function<bool()>& cancelled = {}, qint64 cap = kReplyCap, QString* why = nullptr);

}  // namespace quova::UpdateFetch

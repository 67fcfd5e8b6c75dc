// The reply is read as it arrives so that an over-long one is cut off at the cap, not held whole.
#include "updates/UpdateFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "updates/UpdateSettings.h"

namespace quova::UpdateFetch {

// Fetches a URL as a blocking call: a local event loop runs until the reply finishes, while
// handlers gather the body. An over-long body, the time limit and the cancel check, polled every
// 100 ms, share one way out: fail marks the request and aborts it, which finishes the reply and
// ends the loop. The caller gets the whole body or nullopt, not a part.
std::optional<QByteArray> get(const QUrl& url, std::chrono::milliseconds timeout, const std::function<bool()>& cancelled,
                              qint64 cap) {
  if (!UpdateSettings::isWebURL(url)) return std::nullopt;
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  QNetworkReply* reply = manager.get(request);
  QByteArray body;
  bool failed = false;
  QEventLoop loop;
  const auto fail = [&] {
    failed = true;
    reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    // One byte past the cap proves the excess: with a cap of 10, at most 11 bytes are taken.
    body += reply->read(cap + 1 - body.size());
    if (body.size() > cap) fail();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, fail);
  limit.start(timeout);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (cancelled && cancelled()) fail();
  });
  poll.start(100);
  if (!reply->isFinished()) loop.exec();
  if (!failed) body += reply->read(cap + 1 - body.size());
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A reply without an HTTP status reads as 0 and rests on the error check alone.
  const bool ok = !failed && reply->error() == QNetworkReply::NoError && body.size() <= cap &&
                  (status == 0 || (status >= 200 && status < 300));
  delete reply;
  if (!ok) return std::nullopt;
  return body;
}

}  // namespace quova::UpdateFetch

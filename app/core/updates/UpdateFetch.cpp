// The reply is read as it arrives so that an over-long one is cut off at the cap, not held whole. The
// first reason the wait was cut short is the one told.
#include "core/updates/UpdateFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "core/updates/UpdateSettings.h"

namespace quova::UpdateFetch {

std::optional<QByteArray> get(const QUrl& url, std::chrono::milliseconds timeout, const std::function<bool()>& cancelled,
                              qint64 cap, QString* why) {
  const auto failure = [why](const QString& text) -> std::optional<QByteArray> {
    if (why) *why = text;
    return std::nullopt;
  };
  if (!UpdateSettings::isWebURL(url)) return failure(QStringLiteral("No update server is set up."));
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  QNetworkReply* reply = manager.get(request);
  QByteArray body;
  enum class Cut { No, TooLarge, TimedOut, Cancelled } cut = Cut::No;
  QEventLoop loop;
  const auto fail = [&](Cut why) {
    if (cut == Cut::No) cut = why;
    reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    body += reply->read(cap + 1 - body.size());
    if (body.size() > cap) fail(Cut::TooLarge);
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, [&] { fail(Cut::TimedOut); });
  limit.start(timeout);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (cancelled && cancelled()) fail(Cut::Cancelled);
  });
  poll.start(100);
  if (!reply->isFinished()) loop.exec();
  if (cut == Cut::No) body += reply->read(cap + 1 - body.size());
  if (cut == Cut::No && body.size() > cap) cut = Cut::TooLarge;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QNetworkReply::NetworkError error = reply->error();
  const QString errorText = reply->errorString();
  delete reply;
  switch (cut) {
    case Cut::TooLarge: return failure(QString("The update server's answer is larger than %1 KB.").arg(cap / 1024));
    case Cut::TimedOut:
      return failure(QString("The update server did not answer within %1 seconds.").arg(timeout.count() / 1000.0));
    case Cut::Cancelled: return failure(QStringLiteral("The check was cancelled."));
    case Cut::No: break;
  }
  if (status != 0 && (status < 200 || status >= 300))
    return failure(QString("The update server answered with HTTP status %1.").arg(status));
  if (error != QNetworkReply::NoError) return failure(errorText);
  return body;
}

}  // namespace quova::UpdateFetch

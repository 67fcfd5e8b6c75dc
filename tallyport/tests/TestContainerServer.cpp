// Minimal HTTP/1.0 server: GET / returns the container page, POST /event records an event.
#include "TestContainerServer.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace {

// The page's seq counter starts at 0 on each load, so the numbers show the order within one page.
// The request is synchronous (third argument of open is false), so trackEvent returns only after
// the server has answered. The confirmation and the alert come after that answer. The alert needs
// the exact text "alert":"please" in the JSON, which the event data alert=please produces.
const char kPage[] = R"HTML(<!DOCTYPE html><html><head><script>
var seq = 0;
function trackEvent(json) {
  var x = new XMLHttpRequest();
  x.open('POST', '/event', false);
  x.setRequestHeader('X-Seq', String(seq++));
  x.setRequestHeader('X-Time', String(Date.now()));
  x.send(json);
  window.webkit.messageHandlers.JSBridge.postMessage('eventTracked');
  if (json.indexOf('"alert":"please"') >= 0) alert('alert from the container');
}
</script></head><body>container</body></html>)HTML";

}  // namespace

TestContainerServer::TestContainerServer() {
  // Port 0 lets the system choose a free port; Port() gives the chosen one.
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (server_.hasPendingConnections()) OnConnection();
  });
}

void TestContainerServer::OnConnection() {
  QTcpSocket* socket = server_.nextPendingConnection();
  // A request may arrive in several pieces, so the lambda keeps what came so far. The buffer lives
  // as long as the socket's connection to the lambda.
  auto buffer = std::make_shared<QByteArray>();
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
    buffer->append(socket->readAll());
    int headerEnd = buffer->indexOf("\r\n\r\n");
    if (headerEnd < 0) return;
    QByteArray head = buffer->left(headerEnd);
    QList<QByteArray> lines = head.split('\n');
    QByteArray requestLine = lines.value(0).trimmed();
    qsizetype length = 0;
    int seq = -1;
    double when = 0;
    for (const QByteArray& raw : lines) {
      QByteArray l = raw.trimmed();
      QByteArray lower = l.toLower();
      // The offset is the length of the header name with its colon: 15 here, 6 and 7 below. Names
      // are compared in lower case.
      if (lower.startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
      if (lower.startsWith("x-seq:")) seq = l.mid(6).trimmed().toInt();
      if (lower.startsWith("x-time:")) when = l.mid(7).trimmed().toDouble();
    }
    // The 4 is the blank line's \r\n\r\n. Until the whole body is there, nothing is recorded and
    // the next readyRead parses again from the start.
    if (buffer->size() < headerEnd + 4 + length) return;
    QByteArray body = buffer->mid(headerEnd + 4, length);
    QByteArray reply;
    if (requestLine.startsWith("POST /event")) {
      QElapsedTimer now;
      now.start();
      // Recorded before the reply is written, so once the page's request returns the event is
      // already in the list.
      events.append({seq, when, body, now.msecsSinceReference()});
      reply = "HTTP/1.0 204 No Content\r\nContent-Length: 0\r\n\r\n";
    } else if (requestLine.startsWith("GET / ") || requestLine.startsWith("GET /index.html")) {
      ++pageLoads;
      QByteArray page(kPage);
      reply = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: " +
              QByteArray::number(page.size()) + "\r\n\r\n" + page;
    } else {
      reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    }
    socket->write(reply);
    socket->disconnectFromHost();
  });
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

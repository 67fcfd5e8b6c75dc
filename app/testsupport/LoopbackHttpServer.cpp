// One request per connection: the head is read up to its blank line, the answer written, and the
// connection closed once written.
#include "testsupport/LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace qvtest {

// Listens on a free loopback port, gathers each connection's bytes until the request head is
// complete, then picks an answer by path and writes it at once or after a delay. The progress of a
// request is kept on its socket, in the dynamic properties "head" and "served", so several
// connections can be open at once without mixing.
LoopbackHttpServer::LoopbackHttpServer() {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
      s->setParent(this);
      connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
      connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
  });
}

QString LoopbackHttpServer::origin() const { return QString("http://127.0.0.1:%1").arg(port()); }

void LoopbackHttpServer::serve(QTcpSocket* socket) {
  // Bytes that come after the head, such as a request body, are drained and dropped, so one
  // connection is answered and listed once.
  if (socket->property("served").toBool()) return socket->readAll(), void();
  // A head may arrive in pieces, so what came before is joined with the new bytes and stored
  // again.
  QByteArray head = socket->property("head").toByteArray() + socket->readAll();
  socket->setProperty("head", head);
  if (!head.contains("\r\n\r\n")) return;
  socket->setProperty("served", true);
  const QString line = QString::fromLatin1(head.left(head.indexOf("\r\n")));
  lines_ << line;
  // For "GET /feed?x=1 HTTP/1.1" the target is "/feed?x=1" and the path "/feed".
  const QString target = line.section(' ', 1, 1);
  const QString path = target.section('?', 0, 0);
  const Answer answer = answers_.contains(path) ? answers_.value(path) : answers_.value("");
  if (answer.never) return;
  const auto write = [socket, answer] {
    QByteArray reply = "HTTP/1.0 " + QByteArray::number(answer.status) + " X\r\nContent-Type: " + answer.contentType +
                       "\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(reply + answer.body);
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
      // bytesWritten can come several times for one reply; closing waits until the buffer is
      // empty.
      if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
    });
  };
  // With the socket as context object, a delayed write is dropped if the socket is deleted first.
  if (answer.delayMs > 0) QTimer::singleShot(answer.delayMs, socket, write);
  else write();
}

}  // namespace qvtest

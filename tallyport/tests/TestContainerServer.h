// A container page served on 127.0.0.1 for the transport tests. The page's trackEvent posts each event
// (with its sequence number and the page's clock) back to the server synchronously and confirms it to
// "JSBridge"; the server keeps what it received, with when it answered it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class TestContainerServer : public QObject {
  Q_OBJECT
 public:
  struct Event {
    int seq;
    double pageMillis;
    QByteArray json;
    qint64 answeredAt;  // this process's monotonic clock (QElapsedTimer's), in ms
  };

  TestContainerServer();
  quint16 Port() const { return server_.serverPort(); }
  QList<Event> events;
  int pageLoads = 0;

 private:
  void OnConnection();
  QTcpServer server_;
};

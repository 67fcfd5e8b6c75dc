// A small HTTP/1.0 server on 127.0.0.1 for tests that must never reach the internet: it keeps every
// request line it receives and answers each path with the answer set for it (a body after a delay, or
// no answer at all). It runs on the thread that made it, so that thread's event loop must run.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace qvtest {

class LoopbackHttpServer : public QObject {
 public:
  struct Answer {
    QByteArray body;
    int status = 200;
    int delayMs = 0;
    bool never = false;  // keeps the connection open without answering
    QByteArray contentType = "text/xml";
  };

  LoopbackHttpServer();
  quint16 port() const { return server_.serverPort(); }
  // "http://127.0.0.1:PORT"
  QString origin() const;
  // The answer for a path (without its query); "" sets the answer for every other path.
  void setAnswer(const QString& path, const Answer& answer) { answers_[path] = answer; }
  QStringList requestLines() const { return lines_; }

 private:
  void serve(QTcpSocket* socket);

  QTcpServer server_;
  QMap<QString, Answer> answers_;
  QStringList lines_;
};

}  // namespace qvtest

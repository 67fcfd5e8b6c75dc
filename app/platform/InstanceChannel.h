// One running Quova per user. The first instance takes a QLockFile and listens on a local socket, both
// in the user's private runtime folder (XDG_RUNTIME_DIR/quova, else the private temporary directory;
// mode 0700, checked like it). A later start sends its request to that socket and ends. The listener
// takes a message only from a peer of its own user id (SO_PEERCRED); others are dropped unread.
// A message is one JSON object line: {"kind": "open" | "reopen" | "url" | "script", "cwd": FOLDER,
// "args": [...], "script": {...}} of at most 1 MiB. The listener answers "ok" to the first three kinds
// and a malformed message with an error line. A script request keeps its connection open until the
// instance answers it with one JSON line (also at most 1 MiB); the client waits for that answer as long
// as the connection lives.
#pragma once

#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace quova {

struct InstanceMessage {
  QString kind;  // "open", "reopen", "url", "script"
  QString cwd;   // the sender's working folder
  QStringList args;
  QJsonObject script;  // a script request (kind "script")

  // The args of an "open" message as absolute paths, relative ones resolved against cwd.
  QStringList absolutePaths() const;
  QByteArray encode() const;
  static std::optional<InstanceMessage> decode(const QByteArray& line);
};

// The answer end of one script request. Answering twice, or after the client went, does nothing.
class InstanceReply {
 public:
  InstanceReply() = default;
  explicit InstanceReply(QLocalSocket* socket) : socket_(socket) {}
  bool connected() const { return socket_ && socket_->state() == QLocalSocket::ConnectedState; }
  void send(const QJsonObject& answer);

 private:
  QPointer<QLocalSocket> socket_;
};

class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  explicit InstanceChannel(QObject* parent = nullptr);
  ~InstanceChannel() override;

  static QString runtimeFolder(QString* error = nullptr);

  // Takes the instance lock and listens; false when another instance holds the lock (or on an error).
  bool listen(QString* error = nullptr);
  bool isListening() const;
  // Stops listening and releases the lock, so that another instance can take over.
  void close();
  // Sends one message to the running instance; false when none answers.
  static bool send(const InstanceMessage& message, QString* error = nullptr, int timeoutMs = 3000);
  // Sends a script request and waits for its answer (no time limit once connected); nothing when no
  // instance answers or the connection ends first.
  static std::optional<QJsonObject> request(const InstanceMessage& message, QString* error = nullptr,
                                            int connectTimeoutMs = 3000);
  // Whether an instance listens on this user's socket, without Qt's event machinery (usable before the
  // application object exists).
  static bool instanceReachable();
  // Clients whose script request is open (connected, not yet answered or not yet gone).
  int openRequests() const { return openRequests_; }
  // Stops listening and releases the lock unless a client is connected or waiting to be accepted;
  // true when it did (an instance about to end, so that a later client starts its own).
  bool closeUnlessClientWaiting();

  // Tests: replace the peer credential lookup (the uid of the socket's peer, nothing when unknown).
  void setPeerUidLookup(std::function<std::optional<uid_t>(int fd)> lookup) { peerUid_ = std::move(lookup); }
  static std::optional<uid_t> peerUidOf(int fd);

 signals:
  void messageReceived(const quova::InstanceMessage& message);
  // A script request; answer it through the reply (on the main thread, now or later).
  void scriptRequested(const quova::InstanceMessage& message, quova::InstanceReply reply);
  void peerRefused(uid_t uid);

 private:
  void accept();

  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
  std::function<std::optional<uid_t>(int)> peerUid_;
  int openRequests_ = 0;
  int clients_ = 0;  // accepted connections still open
};

}  // namespace quova

Q_DECLARE_METATYPE(quova::InstanceMessage)

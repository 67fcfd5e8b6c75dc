// One running Quova per user. The first instance takes a QLockFile and listens on a local socket, both
// in the user's private runtime folder (XDG_RUNTIME_DIR/quova, else the private temporary directory;
// mode 0700, checked like it). A later start sends its request to that socket and ends. The listener
// takes a message only from a peer of its own user id (SO_PEERCRED); others are dropped unread.
// A message is one JSON object line: {"kind": "open" | "reopen" | "url" | "script", "cwd": FOLDER,
// "args": [...]} of at most 1 MiB.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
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

  // The args of an "open" message as absolute paths, relative ones resolved against cwd.
  QStringList absolutePaths() const;
  QByteArray encode() const;
  static std::optional<InstanceMessage> decode(const QByteArray& line);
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
  // Sends one message to the running instance; false when none answers.
  static bool send(const InstanceMessage& message, QString* error = nullptr, int timeoutMs = 3000);

  // Tests: replace the peer credential lookup (the uid of the socket's peer, nothing when unknown).
  void setPeerUidLookup(std::function<std::optional<uid_t>(int fd)> lookup) { peerUid_ = std::move(lookup); }
  static std::optional<uid_t> peerUidOf(int fd);

 signals:
  void messageReceived(const quova::InstanceMessage& message);
  void peerRefused(uid_t uid);

 private:
  void accept();

  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
  std::function<std::optional<uid_t>(int)> peerUid_;
};

}  // namespace quova

Q_DECLARE_METATYPE(quova::InstanceMessage)

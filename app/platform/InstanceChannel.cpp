// The listener checks the peer's credentials as soon as a connection is accepted, before reading, and
// reads one bounded line. The lock is held for the instance's life; a stale lock of a dead process is
// taken over by QLockFile.
#include "platform/InstanceChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <sys/stat.h>

#include "platform/PrivateTempDir.h"

namespace quova {
namespace {

// 1048576 bytes, the bound for a message on its way in and for an answer in request().
constexpr qint64 kMaxMessage = 1 << 20;

QString socketPath(const QString& folder) { return folder + "/quova.sock"; }

}  // namespace

// Answers once at most: the socket is forgotten before anything is written, so a second call does
// nothing, as does one after the client has gone. The newline is what request() waits for.
void InstanceReply::send(const QJsonObject& answer) {
  if (!socket_) return;
  QLocalSocket* s = socket_;
  socket_.clear();
  if (s->state() != QLocalSocket::ConnectedState) return;
  s->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
  s->flush();
  s->disconnectFromServer();
}

QStringList InstanceMessage::absolutePaths() const {
  QStringList out;
  // Relative paths belong to the sender's folder, not to this process's: with cwd "/home/a",
  // "../b" gives "/home/b". Absolute ones are only cleaned.
  const QDir base(cwd.isEmpty() ? QDir::currentPath() : cwd);
  for (const QString& a : args) out << QDir::cleanPath(base.absoluteFilePath(a));
  return out;
}

QByteArray InstanceMessage::encode() const {
  QJsonObject o{{"kind", kind}, {"cwd", cwd}, {"args", QJsonArray::fromStringList(args)}};
  if (!script.isEmpty()) o.insert("script", script);
  // Compact JSON escapes line breaks inside strings, so the newline added here is the only one,
  // and the listener can split on it.
  return QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n";
}

// Missing fields come out empty, but the kind must be one of the four known ones, and a script
// message must carry a script object that is not empty.
std::optional<InstanceMessage> InstanceMessage::decode(const QByteArray& line) {
  const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  InstanceMessage m;
  m.kind = o.value("kind").toString();
  m.cwd = o.value("cwd").toString();
  for (const auto& v : o.value("args").toArray()) m.args << v.toString();
  m.script = o.value("script").toObject();
  if (m.kind == "script" && m.script.isEmpty()) return std::nullopt;
  if (m.kind != "open" && m.kind != "reopen" && m.kind != "url" && m.kind != "script") return std::nullopt;
  return m;
}

// The credential check is held as a replaceable function, with peerUidOf() as the default.
InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent), peerUid_(&InstanceChannel::peerUidOf) {
  connect(&server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() { close(); }

void InstanceChannel::close() {
  // The socket goes before the lock: once the lock is free another instance may make its own
  // socket at the same path, which a later close here could remove.
  server_.close();
  if (lock_) lock_->unlock();
  lock_.reset();
}

// Sender and listener both find the socket through this, so they must arrive at the same folder.
// It is the runtime directory where that passes the check, else the private temporary folder.
QString InstanceChannel::runtimeFolder(QString* error) {
  const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!xdg.isEmpty() && PrivateTempDir::isSafe(xdg)) {
    const QString folder = xdg + "/quova";
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    // The result of mkdir is not looked at, as the folder usually exists already; this check
    // decides. A refused folder ends with an empty path, not with the temporary folder.
    if (PrivateTempDir::isSafe(folder, error)) return folder;
    return {};
  }
  const QString tmp = PrivateTempDir::path(error);
  return tmp.isEmpty() ? QString() : tmp;
}

bool InstanceChannel::listen(QString* error) {
  const QString folder = runtimeFolder(error);
  if (folder.isEmpty()) return false;
  lock_ = std::make_unique<QLockFile>(folder + "/quova.lock");
  // With 0, age alone never makes a lock stale, so a long-running instance keeps it; only the
  // death of its owner does.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) {
    if (error) *error = "another instance is running";
    lock_.reset();
    return false;
  }
  // A crashed instance leaves its socket file behind, which would make listen() fail. Removing it
  // is right only while the lock is held, since that rules out a live owner.
  QLocalServer::removeServer(socketPath(folder));
  // Applies when the socket is created, so it has to come before listen().
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(socketPath(folder))) {
    if (error) *error = server_.errorString();
    lock_->unlock();
    lock_.reset();
    return false;
  }
  return true;
}

bool InstanceChannel::isListening() const { return server_.isListening(); }

// For an instance about to end: it closes only when no client is connected or queued. On false the
// server and the lock stay as they were, and the caller has to go on serving.
bool InstanceChannel::closeUnlessClientWaiting() {
  if (clients_ > 0) return false;
  if (server_.isListening()) {
    // A connection the kernel holds for the listener is a client too.
    pollfd p{static_cast<int>(server_.socketDescriptor()), POLLIN, 0};
    // A timeout of 0 looks without waiting; a listening socket is readable when a connection waits
    // to be accepted.
    if (p.fd >= 0 && ::poll(&p, 1, 0) > 0) return false;
  }
  close();
  return true;
}

// Asks the kernel who is at the other end, so the answer does not depend on anything the peer
// sends. A failed call or a short structure gives no uid, and accept() then refuses the peer.
std::optional<uid_t> InstanceChannel::peerUidOf(int fd) {
  struct ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
  return cred.uid;
}

void InstanceChannel::accept() {
  // One signal may stand for several connections, so all waiting ones are taken.
  while (QLocalSocket* s = server_.nextPendingConnection()) {
    const auto uid = peerUid_(static_cast<int>(s->socketDescriptor()));
    if (!uid || *uid != ::getuid()) {
      // Where the uid could not be read, the signal carries -1. The socket is dropped before it is
      // counted or connected to anything, so clients_ is untouched.
      emit peerRefused(uid.value_or(static_cast<uid_t>(-1)));
      s->abort();
      s->deleteLater();
      continue;
    }
    ++clients_;
    // A message may arrive in pieces; the buffer is shared with the handler below and lives as
    // long as that connection.
    auto buffer = std::make_shared<QByteArray>();
    connect(s, &QLocalSocket::readyRead, this, [this, s, buffer]() {
      // Reads up to one byte more than allowed, which is enough to tell a message of exactly the
      // limit from one above it without storing more.
      buffer->append(s->read(kMaxMessage + 1 - buffer->size()));
      if (buffer->size() > kMaxMessage) {
        s->abort();
        return;
      }
      const qsizetype nl = buffer->indexOf('\n');
      if (nl < 0) return;
      if (s->property("quovaTaken").toBool()) return;  // one message a connection
      s->setProperty("quovaTaken", true);
      const auto message = InstanceMessage::decode(buffer->left(nl));
      if (message && message->kind == "script") {
        // A script request keeps its socket open for the InstanceReply and gets no "ok"; it counts
        // as open until the socket disconnects.
        ++openRequests_;
        s->setProperty("quovaOpen", true);
        emit scriptRequested(*message, InstanceReply(s));
        return;
      }
      // The sender is answered before the message is announced, so it need not wait for whatever
      // the receivers do with it.
      s->write(message ? "ok\n" : R"({"status":2,"error":"malformed request"})" "\n");
      s->flush();
      s->disconnectFromServer();
      if (message) emit messageReceived(*message);
    });
    // Runs for every counted socket, after an answer, an abort or a client that left, so both
    // counters come back down by one place only.
    connect(s, &QLocalSocket::disconnected, this, [this, s]() {
      --clients_;
      if (s->property("quovaOpen").toBool()) --openRequests_;
      s->setProperty("quovaOpen", false);
      s->deleteLater();
    });
  }
}

// Blocks without an event loop. The timeout holds for each wait separately, so the whole call can
// take longer than timeoutMs.
bool InstanceChannel::send(const InstanceMessage& message, QString* error, int timeoutMs) {
  const QString folder = runtimeFolder(error);
  if (folder.isEmpty()) return false;
  QLocalSocket s;
  s.connectToServer(socketPath(folder));
  if (!s.waitForConnected(timeoutMs)) {
    if (error) *error = s.errorString();
    return false;
  }
  s.write(message.encode());
  if (!s.waitForBytesWritten(timeoutMs)) {
    if (error) *error = s.errorString();
    return false;
  }
  // The answer tells that the instance took the message (a refused peer sees the socket close).
  QByteArray answer;
  while (!answer.contains('\n') && s.waitForReadyRead(timeoutMs)) answer += s.readAll();
  // Also covers no answer at all: a timeout or a closed socket leaves the text without the leading
  // "ok".
  if (!answer.startsWith("ok")) {
    if (error) *error = "the running instance refused the request";
    return false;
  }
  return true;
}

// Unlike send(), this limits only the connecting and writing; the answer may take as long as the
// script runs, and a closed connection ends the wait.
std::optional<QJsonObject> InstanceChannel::request(const InstanceMessage& message, QString* error,
                                                    int connectTimeoutMs) {
  const QString folder = runtimeFolder(error);
  if (folder.isEmpty()) return std::nullopt;
  QLocalSocket s;
  s.connectToServer(socketPath(folder));
  if (!s.waitForConnected(connectTimeoutMs)) {
    if (error) *error = s.errorString();
    return std::nullopt;
  }
  s.write(message.encode());
  if (!s.waitForBytesWritten(connectTimeoutMs)) {
    if (error) *error = s.errorString();
    return std::nullopt;
  }
  QByteArray answer;
  while (!answer.contains('\n') && answer.size() <= kMaxMessage) {
    // Bytes already buffered are read first, because waitForReadyRead() waits for new ones and
    // could block although the answer is there.
    if (s.bytesAvailable() == 0 && !s.waitForReadyRead(-1)) break;
    answer += s.read(kMaxMessage + 1 - answer.size());
  }
  const qsizetype nl = answer.indexOf('\n');
  // An answer cut off before its newline counts as none, even if its text would parse.
  const QJsonDocument doc = nl < 0 ? QJsonDocument() : QJsonDocument::fromJson(answer.left(nl));
  if (!doc.isObject()) {
    if (error) *error = "the running instance gave no answer";
    return std::nullopt;
  }
  return doc.object();
}

bool InstanceChannel::instanceReachable() {
  const QString folder = runtimeFolder();
  if (folder.isEmpty()) return false;
  const QByteArray path = QFile::encodeName(socketPath(folder));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs room for its closing zero, which the zeroed structure supplies; a longer one
  // cannot be a socket address, so nobody can be listening there.
  if (path.size() >= qsizetype(sizeof addr.sun_path)) return false;
  std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Connecting is the whole test: it succeeds only while something listens, whereas a leftover
  // socket file refuses. Nothing is sent, and the listener sees a client that leaves at once.
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace quova

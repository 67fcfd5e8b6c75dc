// Base64 lines of 76 characters (57 bytes of input each); attachments are read 57 KB at a time.
#include "platform/MailDraft.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <cstring>

#include "platform/MailComposer.h"
#include "platform/RegularFileReader.h"

namespace quova::MailDraft {
namespace {

constexpr qint64 kLineBytes = 57;

bool put(QIODevice& out, const QByteArray& bytes) { return out.write(bytes) == bytes.size(); }

bool putBase64(QIODevice& out, const QByteArray& data) {
  for (qsizetype i = 0; i < data.size(); i += kLineBytes)
    if (!put(out, data.mid(i, kLineBytes).toBase64() + "\r\n")) return false;
  return true;
}

bool plainAscii(const QString& s) {
  for (QChar c : s)
    if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
  return true;
}

QByteArray rfc2822Date() {
  const QDateTime now = QDateTime::currentDateTime();
  const int offset = now.offsetFromUtc() / 60;
  const QByteArray zone = QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', qAbs(offset) / 60, qAbs(offset) % 60).toLatin1();
  return QLocale::c().toString(now, "ddd, dd MMM yyyy HH:mm:ss ").toLatin1() + zone;
}

}  // namespace

QByteArray headerText(const QString& value) {
  QString v = value;
  v.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ');
  if (plainAscii(v)) return v.toLatin1();
  // Encoded words of at most 45 bytes of UTF-8 each, split between characters.
  QByteArray out;
  QByteArray word;
  auto flush = [&] {
    if (word.isEmpty()) return;
    if (!out.isEmpty()) out += "\r\n ";
    out += "=?UTF-8?B?" + word.toBase64() + "?=";
    word.clear();
  };
  for (qsizetype i = 0; i < v.size(); ++i) {
    const qsizetype len = v.at(i).isHighSurrogate() && i + 1 < v.size() ? 2 : 1;
    const QByteArray c = v.mid(i, len).toUtf8();
    if (word.size() + c.size() > 45) flush();
    word += c;
    i += len - 1;
  }
  flush();
  return out;
}

QByteArray fileNameParameter(const QString& name) {
  if (plainAscii(name) && !name.contains('"') && !name.contains('\\')) return "filename=\"" + name.toLatin1() + "\"";
  return "filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

bool write(const MailMessage& message, QIODevice& out, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QByteArray boundary = "=_qv_" + QUuid::createUuid().toByteArray(QUuid::Id128);
  QByteArray head;
  head += "MIME-Version: 1.0\r\n";
  head += "Date: " + rfc2822Date() + "\r\n";
  head += "Subject: " + headerText(message.subject) + "\r\n";
  head += "X-Unsent: 1\r\n";
  head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  head += "This is a multi-part message in MIME format.\r\n";
  head += "--" + boundary + "\r\n";
  head += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  if (!put(out, head) || !putBase64(out, message.body.toUtf8())) return fail(out.errorString());

  const QMimeDatabase types;
  for (const QString& path : message.attachments) {
    // Opened without waiting for a writer and taken only as a regular file: a pipe or a device put in
    // its place is never read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(path + ": " + QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const QString kind = nonRegularKind(st.st_mode);
      ::close(fd);
      return fail(path + ": " + (kind.isEmpty() ? QString("not a file") : "is " + kind + ", not a file"));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      return fail(path + ": " + file.errorString());
    }
    const QString name = QFileInfo(path).fileName();
    QByteArray part = "--" + boundary + "\r\n";
    part += "Content-Type: " + types.mimeTypeForFile(path).name().toLatin1() + "\r\n";
    part += "Content-Disposition: attachment; " + fileNameParameter(name) + "\r\n";
    part += "Content-Transfer-Encoding: base64\r\n\r\n";
    if (!put(out, part)) return fail(out.errorString());
    while (!file.atEnd()) {
      const QByteArray slice = file.read(kLineBytes * 1000);
      if (slice.isEmpty() && file.error() != QFileDevice::NoError) return fail(path + ": " + file.errorString());
      if (!putBase64(out, slice)) return fail(out.errorString());
    }
  }
  if (!put(out, "--" + boundary + "--\r\n")) return fail(out.errorString());
  return true;
}

}  // namespace quova::MailDraft

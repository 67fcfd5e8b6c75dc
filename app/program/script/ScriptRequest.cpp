// The command table lists every word once; the parser and the JSON reader both check against it, so a
// request the instance takes is one the command line could have written.
#include "program/script/ScriptRequest.h"

#include <unistd.h>

#include <QDir>
#include <QJsonArray>

namespace quova {
namespace {

// Builds a script request from command-line words and carries it through JSON.
// ScriptCommandLine::parse fills the request and only notes where the password comes from;
// readPassword, called after it, fetches the text. toJson and fromJson are the two ends of the
// exchange, and fromJson checks its input afresh instead of relying on the sender. Paths are made
// absolute during parsing, while the client's directory is still at hand.
constexpr int kMaxValues = 4096;
// 65536, counted in UTF-16 units for JSON strings and in bytes for a password being read.
constexpr int kMaxValueLength = 64 * 1024;

using D = ScriptCommandSpec::Direct;

// With cwd "/home/u", "../x.zip" becomes "/home/x.zip"; an absolute path is only tidied. An empty
// path stays empty instead of turning into the directory itself, so later tests for a missing
// value still work.
QString resolve(const QString& cwd, const QString& path) {
  if (path.isEmpty()) return path;
  return QDir::cleanPath(QDir(cwd.isEmpty() ? QDir::currentPath() : cwd).absoluteFilePath(path));
}

}  // namespace

// Built on the first call and constant afterwards, so the pointers that spec() hands out into it
// stay valid.
const QList<ScriptCommandSpec>& ScriptRequest::commands() {
  static const QList<ScriptCommandSpec> table = {
      {"delete-file", D::Path, {}, false, false},
      {"get-file-extension", D::Path, {}, false, false},
      {"get-file-folder", D::Path, {}, false, false},
      {"get-file-name", D::Path, {}, false, false},
      {"runjob", D::Path, {}, false, false},
      {"rundff", D::Path, {}, false, false},
      {"runs4d", D::None, {}, false, false},
      {"vaultsend", D::None, {"TheFile"}, false, false},
      {"edit-job", D::Path, {}, false, true},
      {"open-quietly", D::Path, {}, false, false},
      {"recent-documents", D::None, {}, false, false},
      {"create", D::None, {"Location", "Type"}, false, false},
      {"choose-file", D::None, {}, false, true},
      {"email-files", D::None, {"TheFile"}, false, true},
      {"choose-recent-file", D::None, {}, false, true},
      {"create-user-selected-archive", D::None, {"Location", "DefaultName"}, false, true},
      {"toggle-welcome", D::None, {}, false, false},
      {"open", D::Path, {}, false, false},
      {"quit", D::None, {}, false, false},
      {"add-file", D::None, {"TheFile", "Password"}, true, false},
      {"add-user-files", D::None, {}, true, true},
      {"email", D::None, {"ImageSize"}, true, false},
      {"set-default-image-size", D::None, {"ImageSize"}, true, true},
      {"close", D::None, {}, true, false},
      {"extract", D::None, {"Destination", "Password"}, true, false},
  };
  return table;
}

// Matches the whole word, case included. Null means an unknown command, and callers test for it
// before using the result.
const ScriptCommandSpec* ScriptRequest::spec(const QString& word) {
  for (const auto& c : commands())
    if (c.word == word) return &c;
  return nullptr;
}

bool ScriptRequest::isPathKey(const QString& key) {
  return key == "TheFile" || key == "Destination" || key == "Location";
}

QJsonObject ScriptRequest::toJson() const {
  QJsonObject k;
  for (auto it = keys.begin(); it != keys.end(); ++it) k.insert(it.key(), QJsonArray::fromStringList(it.value()));
  QJsonObject o{{"command", command}, {"direct", direct}, {"keys", k}, {"document", document},
                {"archive", archive}, {"wait", wait}, {"cwd", cwd}};
  // Left out when unset, so the reader can tell no password from an empty one.
  if (password) o.insert("password", *password);
  return o;
}

std::optional<ScriptRequest> ScriptRequest::fromJson(const QJsonObject& o, QString* why) {
  auto fail = [why](const QString& reason) -> std::optional<ScriptRequest> {
    if (why) *why = reason;
    return std::nullopt;
  };
  int values = 0;
  auto text = [&](const QJsonValue& v, QString* out) {
    // A missing member passes and reads as empty, while a null or a number is refused.
    if (!v.isUndefined() && !v.isString()) return false;
    *out = v.toString();
    // The count runs over the whole request, not per key. The five fixed fields use up 5 of the
    // 4096, and a password one more, before the key values are counted.
    return ++values <= kMaxValues && out->size() <= kMaxValueLength;
  };
  ScriptRequest r;
  if (!text(o.value("command"), &r.command) || !text(o.value("direct"), &r.direct) ||
      !text(o.value("document"), &r.document) || !text(o.value("archive"), &r.archive) ||
      !text(o.value("cwd"), &r.cwd))
    return fail("malformed request");
  const ScriptCommandSpec* s = spec(r.command);
  if (s == nullptr) return fail("unknown command \"" + r.command.left(100) + "\"");
  r.wait = o.value("wait").toBool();
  if (o.contains("password")) {
    QString pw;
    if (!text(o.value("password"), &pw)) return fail("malformed request");
    r.password = pw;
  }
  const QJsonObject k = o.value("keys").toObject();
  for (auto it = k.begin(); it != k.end(); ++it) {
    // The table lists Password for some commands, but it travels as its own member, so it is
    // refused among the keys. The echoed name is cut to 100 characters to keep the reply short.
    if (!s->keys.contains(it.key()) || it.key() == "Password") return fail("unknown key \"" + it.key().left(100) + "\"");
    if (!it.value().isArray()) return fail("malformed request");
    QStringList list;
    for (const QJsonValue& v : it.value().toArray()) {
      QString t;
      // The string test comes first because text() alone would let an undefined value through.
      if (!v.isString() || !text(v, &t)) return fail("malformed request");
      list << t;
    }
    r.keys.insert(it.key(), list);
  }
  return r;
}

ScriptCommandLine ScriptCommandLine::parse(const QStringList& args, const QString& cwd) {
  ScriptCommandLine out;
  ScriptRequest& r = out.request;
  r.cwd = cwd;
  auto usage = [&out](const QString& why) {
    out.usageError = why;
    return out;
  };
  if (args.isEmpty()) return usage("no command given");
  r.command = args[0];
  const ScriptCommandSpec* s = ScriptRequest::spec(r.command);
  if (s == nullptr) return usage("unknown command \"" + r.command + "\"");
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    auto next = [&](QString* v) {
      // Moves the loop's own index, so a consumed value is not read again as an option. A value
      // that itself starts with "--" is taken as it stands.
      if (i + 1 >= args.size()) return false;
      *v = args[++i];
      return true;
    };
    if (a == "--wait") {
      r.wait = true;
    } else if (a == "--document" || a == "--archive") {
      QString v;
      if (!s->onDocument) return usage("\"" + r.command + "\" does not act on a document");
      if (!next(&v)) return usage(a + " needs a value");
      // Testing both fields also refuses one --document together with one --archive, so a request
      // names a single target.
      if (!r.document.isEmpty() || !r.archive.isEmpty()) return usage("give --document or --archive once");
      if (a == "--document") {
        bool ok = false;
        // "doc:7" passes; "doc:0", "doc:-1" and "doc:x" do not. toInt must run before `ok` is
        // tested, which the order of the || operands guarantees.
        if (!v.startsWith("doc:") || v.mid(4).toInt(&ok) <= 0 || !ok) return usage("a document is named doc:N");
        r.document = v;
      } else {
        r.archive = resolve(cwd, v);
      }
    } else if (a == "--Password-fd" || a == "--Password") {
      QString v;
      if (!s->keys.contains("Password")) return usage("unknown key \"Password\" for \"" + r.command + "\"");
      // A password on the command line would be readable by every user through the process list.
      if (!next(&v) || (a == "--Password" && v != "-"))
        return usage("a password is read from standard input (--Password -) or a descriptor (--Password-fd N), "
                     "never taken from the command line");
      // Starts true because "--Password -" never reaches the number check.
      bool ok = true;
      if (a == "--Password-fd" && (v.toInt(&ok) < 0 || !ok)) return usage("--Password-fd needs a descriptor number");
      out.passwordFrom = v;
    } else if (a.startsWith("--Password")) {
      // Catches forms such as "--Password=abc". The generic branch below would repeat the argument
      // in its error and so print the password.
      return usage("a password is read from standard input (--Password -) or a descriptor (--Password-fd N), "
                   "never taken from the command line");
    } else if (a.startsWith("--")) {
      const QString key = a.mid(2);
      QString v;
      if (!s->keys.contains(key)) return usage("unknown key \"" + key + "\" for \"" + r.command + "\"");
      if (!next(&v)) return usage(a + " needs a value");
      // TheFile alone may repeat and gathers its values in order: "--TheFile a --TheFile b" from
      // "/home/u" gives "/home/u/a" and "/home/u/b".
      if (key != "TheFile" && r.keys.contains(key)) return usage(a + " given twice");
      r.keys[key] << (ScriptRequest::isPathKey(key) ? resolve(cwd, v) : v);
    } else {
      if (s->direct == D::None) return usage("\"" + r.command + "\" takes no direct parameter");
      if (!r.direct.isEmpty()) return usage("one direct parameter only");
      r.direct = resolve(cwd, a);
    }
  }
  // Also catches an empty argument, which resolve() leaves empty.
  if (s->direct == D::Path && r.direct.isEmpty()) return usage("\"" + r.command + "\" needs a file");
  if (s->onDocument && r.document.isEmpty() && r.archive.isEmpty())
    return usage("\"" + r.command + "\" needs --document doc:N or --archive PATH");
  return out;
}

bool ScriptCommandLine::readPassword(QString* why) {
  // Without a password option nothing is read, and request.password stays unset.
  if (passwordFrom.isEmpty()) return true;
  const int fd = passwordFrom == "-" ? STDIN_FILENO : passwordFrom.toInt();
  QByteArray line;
  char c;
  for (;;) {
    // One byte at a time, so nothing after the newline is taken from the descriptor.
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0) {
      if (why) *why = "the password could not be read";
      return false;
    }
    // End of input closes the line too, so a final newline is not required. `c` is looked at only
    // when a byte arrived.
    if (n == 0 || c == '\n') break;
    // Tested before appending: exactly 65536 bytes are accepted, and one more fails.
    if (line.size() >= kMaxValueLength) {
      if (why) *why = "the password is too long";
      return false;
    }
    line += c;
  }
  // Drops the carriage return of a line ended with CR LF.
  if (line.endsWith('\r')) line.chop(1);
  // An empty line still sets the password, to an empty string.
  request.password = QString::fromUtf8(line);
  return true;
}

}  // namespace quova

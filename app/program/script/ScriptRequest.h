// One script command as the command line gives it and the socket carries it: the command word, its
// direct parameter, its keyed arguments ("TheFile" may repeat), the document it acts on ("doc:N" or an
// archive's path), --wait and the password (read from standard input or a descriptor, never from argv).
// The command table says, per word, what it takes; the parser checks a command line against it and
// resolves paths against the caller's folder. The JSON form is bounded: at most 4096 values, each at
// most 64 KiB.
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <optional>

namespace quova {

struct ScriptCommandSpec {
  QString word;
  enum class Direct { None, Path, Optional } direct = Direct::None;
  QStringList keys;           // the keys it takes
  bool onDocument = false;    // acts on an open archive (--document or --archive)
  bool showsDialog = false;   // exists to show a dialog: refused by a headless instance
};

struct ScriptRequest {
  QString command;
  QString direct;
  QMap<QString, QStringList> keys;  // "Password" never appears here
  QString document;                 // "doc:N"
  QString archive;                  // the path of --archive
  bool wait = false;
  std::optional<QString> password;
  QString cwd;

  QStringList list(const QString& key) const { return keys.value(key); }
  QString value(const QString& key) const { return keys.value(key).value(0); }
  bool has(const QString& key) const { return keys.contains(key); }

  QJsonObject toJson() const;
  // Nothing (with a reason) for a malformed or oversized request or an unknown word or key.
  static std::optional<ScriptRequest> fromJson(const QJsonObject& o, QString* why = nullptr);

  static const QList<ScriptCommandSpec>& commands();
  static const ScriptCommandSpec* spec(const QString& word);
  static bool isPathKey(const QString& key);
};

// The parse of `quova --script ...` (args after "--script").
struct ScriptCommandLine {
  ScriptRequest request;
  QString usageError;             // set: exit 2, nothing sent
  QString passwordFrom;           // "" none, "-" standard input, else a descriptor number

  static ScriptCommandLine parse(const QStringList& args, const QString& cwd);
  // Reads the password named by passwordFrom into the request (one line, without its end); false
  // with a reason when it cannot be read.
  bool readPassword(QString* why);
};

}  // namespace quova

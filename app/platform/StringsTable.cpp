// Tables are read once per name and kept; the language is the locale's, then "en".
#include "platform/StringsTable.h"
#include "platform/RegularFileReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

namespace quova {
namespace {

// Looks up texts in tables that are read on first use and then kept in memory. localized merges
// the files of both languages, each through parse, into one hash per table name, and setFolder
// drops them all so that the next lookup reads again. One mutex guards the folder and the tables;
// folder() takes no lock itself and relies on its caller holding it.
std::mutex g_mutex;
QString g_folder;
QHash<QString, QHash<QString, QString>> g_tables;

QString folder() {
  if (!g_folder.isEmpty()) return g_folder;
  return QCoreApplication::applicationDirPath() + "/../share/quova/strings";
}

}  // namespace

QHash<QString, QString> StringsTable::parse(const QByteArray& bytes) {
  const QString text = QString::fromUtf8(bytes);
  QHash<QString, QString> out;
  QStringList quoted;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const qsizetype end = text.indexOf("*/", i + 2);
      if (end < 0) break;
      // Stops on the closing slash, which the loop's own step then passes.
      i = end + 1;
    } else if (c == '"') {
      QString s;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          const QChar e = text[++i];
          s += e == 'n' ? QChar('\n') : e == 't' ? QChar('\t') : e;
        } else {
          s += text[i];
        }
      }
      quoted << s;
    } else if (c == ';') {
      // Other characters, "=" among them, are skipped unchecked; only a count of exactly two
      // quoted texts makes an entry.
      if (quoted.size() == 2) out.insert(quoted[0], quoted[1]);
      quoted.clear();
    }
  }
  return out;
}

void StringsTable::setFolder(const QString& f) {
  std::lock_guard lock(g_mutex);
  g_folder = f;
  g_tables.clear();
}

QString StringsTable::localized(const QString& key, const QString& table) {
  std::lock_guard lock(g_mutex);
  auto it = g_tables.find(table);
  if (it == g_tables.end()) {
    QHash<QString, QString> merged;
    // The locale's language comes second so that its texts replace the English ones.
    for (const QString& lang : {QStringLiteral("en"), QLocale().name().section('_', 0, 0)}) {
      const RegularFileRead read = readRegularFile(folder() + "/" + lang + "/" + table + ".strings", 8 << 20);
      if (read.ok()) merged.insert(parse(read.bytes));
    }
    it = g_tables.insert(table, merged);
  }
  return it->value(key, key);
}

}  // namespace quova

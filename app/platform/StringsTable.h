// The application's strings tables: files "TABLE.strings" of lines "KEY" = "VALUE"; (with \" \\ \n
// escapes and /* */ comments) in share/quova/strings/LANGUAGE/ of the program's layout. A key that no
// table holds stands for itself.
#pragma once

#include <QHash>
#include <QString>
#include <mutex>

namespace quova {

class StringsTable {
 public:
  // The text for the key in the table ("Localizable" by default); the key when there is none.
  static QString localized(const QString& key, const QString& table = "Localizable");
  // Tests and layouts: the folder holding the language folders (default: share/quova/strings beside bin/).
  static void setFolder(const QString& folder);
  static QHash<QString, QString> parse(const QByteArray& text);
};

}  // namespace quova

// Strings tables: escapes and comments parse, the locale's language wins over English, and a missing
// key or table gives the key itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "platform/StringsTable.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

// Writes small English and German tables, makes German the default locale, points StringsTable at
// their folder and looks keys up. Locale and folder are process-wide, so both are set again at the
// end.
TEST(StringsTable, KeysFallBackToThemselvesAndTheLanguageWins) {
  const QString root = qvtest::TestRoot() + "/strings";
  auto write = [&](const QString& rel, const QByteArray& text) {
    // QFile::open creates a missing file but not its missing folders.
    QDir().mkpath(QFileInfo(root + "/" + rel).path());
    QFile f(root + "/" + rel);
    f.open(QIODevice::WriteOnly);
    f.write(text);
  };
  // On disk the second key still has a backslash before its quote and its value a backslash and an
  // n, so the parser must undo both.
  write("en/Localizable.strings", "/* c */ \"Today\" = \"Today\";\n\"k\\\"q\" = \"line\\nnext\";\n\"kOnly\" = \"English\";");
  write("de/Localizable.strings", "\"Today\" = \"Heute\";");
  write("en/EngineErrorMessages.strings", "\"1\" = \"Option not supported.\";");
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  StringsTable::setFolder(root);
  EXPECT_EQ(StringsTable::localized("Today"), "Heute");
  EXPECT_EQ(StringsTable::localized("kOnly"), "English");
  EXPECT_EQ(StringsTable::localized("k\"q"), "line\nnext");
  EXPECT_EQ(StringsTable::localized("Not in any table"), "Not in any table");
  // This table exists only under en, so the German locale falls back for a whole file here, not
  // just one key.
  EXPECT_EQ(StringsTable::localized("1", "EngineErrorMessages"), "Option not supported.");
  EXPECT_EQ(StringsTable::localized("x", "NoSuchTable"), "x");
  QLocale::setDefault(before);
  StringsTable::setFolder(QString());
}

// The settings file's text: each value written by iniFileText reads back through QSettings as the same
// value QSettings' own writer gives back, for plain, escaped, non-ASCII and stream-form values and keys.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTimeZone>
#include <QUrl>

#include "platform/IniText.h"
#include "testsupport/QtPrinters.h"

using namespace quova;

namespace {

// Writes one map of values twice, through QSettings and through iniFileText, then loads both files
// with readBack and compares them key by key. The expected side is what QSettings reads from its
// own file, not the input map, because the INI format drops some types: the int 42 comes back as
// the string "42". A few checks on the raw text then fix the layout, which a matching round trip
// would not prove.
QVariantMap readBack(const QString& path) {
  QSettings s(path, QSettings::IniFormat);
  QVariantMap out;
  for (const QString& k : s.allKeys()) out.insert(k, s.value(k));
  return out;
}

}  // namespace

TEST(IniText, ValuesReadBackAsQSettingsOwnFileGivesThem) {
  // A slash splits a key into section and name: "grp/inner" becomes inner under [grp], and a key
  // without a slash goes under [General]. "General/x" and the pair "a" and "a/b" are here because
  // their names could collide with that scheme.
  const QVariantMap values = {
      {"plain", "text"},
      {"empty", ""},
      {"spaces", "  lead and trail  "},
      {"separators", "a;b,c=d"},
      {"quotes and slashes", "say \"hi\" C:\\dir\\ end\\"},
      {"controls", QString("tab\there\nnew\rret\a\b\f\v\x01" "1 end")},
      {"null", QString("a") + QChar(0) + "1"},
      {"at", "@Variant(not one)"},
      {"at2", "@@"},
      {"nonascii", "Архив ファイル é \u00ff\u0080 😀"},
      {"hexafter", QString("\x7f") + "ab"},
      {"int", 42},
      {"negative", qint64(-9000000000)},
      {"unsigned", 4000000000u},
      {"bool", true},
      {"double", 0.75},
      {"float", 1.5f},
      {"strings", QStringList{"a", "b, c", " d ", ""}},
      {"one string", QStringList{"only"}},
      {"no strings", QStringList{}},
      {"list", QVariantList{1, "two", 3.5}},
      {"one item list", QVariantList{"solo"}},
      {"map", QVariantMap{{"k", "v"}, {"n", 3}, {"nested", QVariantMap{{"l", QStringList{"x", "é"}}}}}},
      {"bytes", QByteArray("\x00\x01\xff\"\\,;= ab", 11)},
      {"url", QUrl("https://example.org/a b")},
      {"date", QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 160), QTimeZone::utc())},
      {"rect", QRect(1, -2, 30, 40)},
      {"size", QSize(5, 6)},
      {"point", QPoint(-7, 8)},
      {"invalid", QVariant()},
      {"%2F literal", 1},
      {"key with spaces, commas; = and é", 2},
      {"Ключ", 3},
      {"grp/inner", "sectioned"},
      {"grp/deeper/still", "more"},
      {"General/x", "a section called General"},
      {"a", "beside its section"},
      {"a/b", "inside"},
  };
  const QString dir = QDir::tempPath() + "/ini-text";
  QDir().mkpath(dir);
  const QString theirs = dir + "/theirs.ini", ours = dir + "/ours.ini";
  // QSettings merges into an existing file, so keys left by an earlier run would turn up among the
  // expected ones.
  QFile::remove(theirs);
  {
    // The block ends the QSettings object, whose destructor writes pending changes, so the file is
    // complete before it is copied.
    QSettings s(theirs, QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it) s.setValue(it.key(), it.value());
  }
  {
    QFile f(ours);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(iniFileText(values));
  }
  // Read through a copy: this process's QSettings keeps the values it wrote, not what the file says.
  const QString theirsCopy = dir + "/theirs-copy.ini";
  // QFile::copy does not overwrite and fails when the target exists.
  QFile::remove(theirsCopy);
  ASSERT_TRUE(QFile::copy(theirs, theirsCopy));
  const QVariantMap expected = readBack(theirsCopy), got = readBack(ours);
  // The loop below walks the expected keys, so an extra key in our file shows up only here.
  EXPECT_EQ(got.keys(), expected.keys());
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString() << " reads back as "
                                               << got.value(it.key()).toString().toStdString();
  }
  QFile f(ours);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_TRUE(text.startsWith("[General]\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nplain=text\n"));
  EXPECT_TRUE(text.contains("\nint=42\n"));
  EXPECT_TRUE(text.contains("\n[grp]\n"));
}

TEST(IniText, NoValuesIsAnEmptyFile) { EXPECT_TRUE(iniFileText({}).isEmpty()); }

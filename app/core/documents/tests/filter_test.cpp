// The filters: the wildcard test against a literal transcription of its recursive rule, the file
// matching consequences, the pattern splitting, the traversal on real trees (a link to an outside
// folder is a file and nothing outside is touched), and the titles.
#include <QFileInfo>
#include <random>

#include "DocumentFixture.h"
#include "core/documents/QXFilterOperation.h"
#include "platform/UserDefaults.h"

using namespace quova;

namespace {

// The rule exactly as written, step by step, with plain recursion.
bool Literal(QString s, QString p) {
  for (;;) {
    if (p.isEmpty()) return s.isEmpty();
    if (p == "*") return true;
    if (p.startsWith('*')) {
      const QString r = p.mid(1);
      QString t = s;
      for (;;) {
        if (Literal(t, r)) return true;
        if (!t.isEmpty()) t.remove(0, 1);
        if (t.isEmpty()) return false;
      }
    }
    if (p == "?" && s.isEmpty()) return false;
    const QChar c = p[0];
    if (c != '?' && (s.isEmpty() || s[0].toLower() != c.toLower())) return false;
    p.remove(0, 1);
    if (!s.isEmpty()) s.remove(0, 1);
  }
}

TEST(FilterMatcher, CasesOfTheRule) {
  struct Case {
    const char* s;
    const char* p;
    bool match;
  } cases[] = {
      {"", "", true},        {"a", "", false},       {"", "*", true},        {"abc", "*", true},
      {"", "?*", true},      {"a", "a?*", true},     {"", "?", false},       {"a", "?", true},
      {"ab", "?", false},    {"ABC", "a*c", true},   {"abc", "*b", false},   {"abcb", "*b", true},
      {"", "*x", false},     {"x", "*x", true},      {"", "*?", false},      {"a", "*?", true},
      {"", "??*", true},     {"a", "a**", true},     {"notes", "n?t*", true}, {"aaab", "a*a*a*b", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QXFilterOperation::marchString(c.s, c.p), c.match) << c.s << " ~ " << c.p;
    EXPECT_EQ(Literal(c.s, c.p), c.match) << c.s << " ~ " << c.p;
  }
}

TEST(FilterMatcher, RandomShortStringsAgreeWithTheLiteralRule) {
  std::mt19937 rng(20261227);
  const QString sAlphabet = "abA", pAlphabet = "ab*?";
  for (int round = 0; round < 20000; ++round) {
    QString s, p;
    for (int i = int(rng() % 7); i > 0; --i) s += sAlphabet[int(rng() % sAlphabet.size())];
    for (int i = int(rng() % 7); i > 0; --i) p += pAlphabet[int(rng() % pAlphabet.size())];
    ASSERT_EQ(QXFilterOperation::marchString(s, p), Literal(s, p)) << s.toStdString() << " ~ " << p.toStdString();
  }
}

TEST(FilterMatcher, FileNamesAgainstPatterns) {
  struct Case {
    const char* file;
    const char* pattern;
    bool match;
  } cases[] = {
      {"/x/photo.jpg", "*.*", true},    {"/x/README", "*.*", true},       {"/x/README", "*", true},
      {"/x/a.txt", "*", false},         {"/x/notes.TXT", "*.txt", true},  {"/x/readme", "README", true},
      {"/x/readme.md", "readme", false}, {"/x/backup.tar.gz", "*.tar.gz", true}, {"/x/backup.gz", "*.tar.gz", false},
      {"/x/a.txt", "", false},          {"/x/tmp1.log", "tmp*", false},    {"/x/tmp1", "tmp*", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QXFilterOperation::fileMatchesPattern(c.file, c.pattern), c.match) << c.file << " ~ " << c.pattern;
}

TEST(FilterMatcher, SplittingAndTitles) {
  EXPECT_EQ(QXFilterOperation::clearFilters({"*.jpg", "*.png;*.gif", "*.png;*.gif", "a;;b"}),
            (QStringList{"*.jpg", "*.png", "*.gif", "a", "", "b"}));
  EXPECT_EQ(QXFilterOperation::filterTitle(QXFilterOperation::defaultFilter(), 0), "Default Filter (+*.*)");
  const QVariantMap f{{"IncludeFilterList", QStringList{"*.jpg", "*.png;*.gif"}},
                      {"ExcludeFilterList", QStringList{"tmp*"}}};
  EXPECT_EQ(QXFilterOperation::filterTitle(f, 2), "+*.jpg,*.png,*.gif; -tmp*");
  const QVariantMap onlyExclude{{"IncludeFilterList", QStringList{}}, {"ExcludeFilterList", QStringList{"a", "b;c"}}};
  EXPECT_EQ(QXFilterOperation::filterTitle(onlyExclude, 1), "; -a,b,c");
}

class FilterTraversalTest : public qvdoc::DocumentTest {};

TEST_F(FilterTraversalTest, FiltersCopiesWithoutLeavingTheTree) {
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  EXPECT_EQ(QXFilterOperation::filterList().size(), 1);
  UserDefaults::setStandard(nullptr);
  // Outside the copies: a folder a link points at, whose files any walk into it would delete.
  for (const char* f : {"outside/keep.txt", "outside/keep.tmp"}) qvdoc::WriteFile(path(f), "o");
  for (const char* f : {"copy/top.tmp", "copy/chosen/a.jpg", "copy/chosen/b.txt", "copy/chosen/c.tmp.jpg",
                        "copy/chosen/.hidden.txt", "copy/chosen/only/x.txt", "copy/chosen/mixed/y.jpg",
                        "copy/chosen/mixed/z.doc", "copy/single.txt"})
    qvdoc::WriteFile(path(f), "c");
  QDir().mkpath(path("copy/chosen/empty"));
  ASSERT_TRUE(QFile::link(path("outside"), path("copy/chosen/link")));
  QXFilterOperation op;
  op.setFilter({{"IncludeFilterList", QStringList{"*.jpg;*.txt"}}, {"ExcludeFilterList", QStringList{"*.tmp", "b.*"}}});
  op.filterFiles({path("copy/top.tmp"), path("copy/chosen"), path("copy/single.txt")});
  const auto exists = [&](const char* f) { return QFileInfo::exists(path(f)) || QFileInfo(path(f)).isSymLink(); };
  EXPECT_FALSE(exists("copy/top.tmp"));          // chosen directly, excluded
  EXPECT_TRUE(exists("copy/single.txt"));        // chosen directly: the include list does not apply
  EXPECT_TRUE(exists("copy/chosen/a.jpg"));
  EXPECT_FALSE(exists("copy/chosen/b.txt"));     // included, then excluded
  EXPECT_TRUE(exists("copy/chosen/c.tmp.jpg"));  // its extension is jpg
  EXPECT_TRUE(exists("copy/chosen/.hidden.txt"));
  EXPECT_TRUE(exists("copy/chosen/only/x.txt"));
  EXPECT_TRUE(exists("copy/chosen/mixed/y.jpg"));
  EXPECT_FALSE(exists("copy/chosen/mixed/z.doc"));
  EXPECT_FALSE(exists("copy/chosen/empty"));     // emptied folders inside chosen folders go
  EXPECT_FALSE(exists("copy/chosen/link"));      // a link is a file and matches no include pattern
  EXPECT_TRUE(exists("copy/chosen"));
  EXPECT_TRUE(exists("outside/keep.txt"));
  EXPECT_TRUE(exists("outside/keep.tmp"));

  // With "*.*" among the includes, empty folders stay.
  QDir().mkpath(path("copy2/chosen/empty"));
  QXFilterOperation all;
  all.setFilter(QXFilterOperation::defaultFilter());
  all.filterFiles({path("copy2/chosen")});
  EXPECT_TRUE(exists("copy2/chosen/empty"));
}

}  // namespace

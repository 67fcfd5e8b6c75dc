// Settings file parsing and lookup, and the daily log.
#include <gtest/gtest.h>

#include <regex>

#include "TpLog.h"
#include "TpSettings.h"
#include "TpTestHome.h"

using namespace Tallyport;

// A line splits at its first equals sign, so KEY=a=b has the value a=b. Lines starting with #, or
// lacking a key, a value or the equals sign, are dropped. B=2 is read when a newline follows,
// whereas K=1 at the very end of the text is not; KEY=last shows that a longer last line is. A
// null character ends the text, so OTHER is never seen.
TEST(TpSettings, ParsesKeyValueLinesAndSkipsComments) {
  struct Case {
    const wchar_t* text;
    ConfigPairs pairs;
  } cases[] = {
      {L"A=\nB=2\n", {{L"B", L"2"}}},  // a line shorter than 3 characters is skipped
      {L"AAA=1\nBBB=two\n", {{L"AAA", L"1"}, {L"BBB", L"two"}}},
      {L"AAA=1\r\nBBB=two\r\n", {{L"AAA", L"1"}, {L"BBB", L"two"}}},
      {L"#AAA=1\nKEY=a=b\n=xyz\nxyz=\nnoequals\n", {{L"KEY", L"a=b"}}},
      {L"KEY=last", {{L"KEY", L"last"}}},
      {L"K=1", {}},  // a last line of 3 characters is not read
      {L"KEY=1\0OTHER=2\n", {{L"KEY", L"1"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DoParseParameters(c.text), c.pairs) << std::string(c.text, c.text + wcslen(c.text)).size();
  }
}

// The carriage return must not end up in a value: true\r would no longer equal true and the flag
// would stay off.
TEST(TpSettings, CrLfAndLfFilesGiveTheSamePairs) {
  EXPECT_EQ(DoParseParameters(L"# c=1\r\nLOGGING_ENABLED=true\r\nX_Y=z\r\n"),
            DoParseParameters(L"# c=1\nLOGGING_ENABLED=true\nX_Y=z\n"));
}

TEST(TpSettings, ValuesAreTakenByContainedNameOnce) {
  // The first key contains the wanted name among other characters, and that is enough to match. It
  // wins over the exact key because it comes first.
  ConfigPairs pairs = {{L" MY_LOGGING_ENABLED ", L"TRUE"}, {L"LOGGING_ENABLED", L"false"}};
  std::wstring v = L"unchanged";
  EXPECT_TRUE(DoParseConfigValue(pairs, L"LOGGING_ENABLED", v));
  EXPECT_EQ(v, L"TRUE");
  // The pair that was used is removed, so one pair cannot supply two settings. The value keeps its
  // case, and a name that is not found leaves the caller's string alone.
  EXPECT_EQ(pairs.size(), 1u);
  std::wstring w = L"unchanged";
  EXPECT_FALSE(DoParseConfigValue(pairs, L"ONLINE_CONTAINER", w));
  EXPECT_EQ(w, L"unchanged");
}

// The flags compare without regard to case, but a space after the equals sign stays in the value,
// so " true" does not switch logging on. The environment is lowered, and production remains when
// none is given.
TEST(TpSettings, AppliesTheFourSettings) {
  struct Case {
    const char* text;
    bool logging, alerting;
    const wchar_t* environment;
  } cases[] = {
      {"", false, false, L"production"},
      {"LOGGING_ENABLED=TRUE\n", true, false, L"production"},
      {"#LOGGING_ENABLED=true\n", false, false, L"production"},
      {"LOGGING_ENABLED= true\n", false, false, L"production"},
      {"ALERTING_ENABLED=true\nTRACKING_ENVIRONMENT=STAGING\n", false, true, L"staging"},
      {"\xff\xfeLOGGING_ENABLED=true\n", false, false, L"production"},  // not UTF-8: an empty file
  };
  for (const auto& c : cases) {
    Settings s;
    ApplySettingsText(c.text, s);
    EXPECT_EQ(s.loggingEnabled, c.logging) << c.text;
    EXPECT_EQ(s.alertingEnabled, c.alerting) << c.text;
    EXPECT_EQ(s.trackingEnvironment, c.environment) << c.text;
  }
  Settings s;
  ApplySettingsText("LOGGING_ENABLED=true\n", s);
  // Settings from two texts build on each other: the later false does not clear the flag. The
  // container URL keeps the equals sign in its query.
  ApplySettingsText("LOGGING_ENABLED=false\nONLINE_CONTAINER=http://127.0.0.1:9/x?a=b\n", s);
  EXPECT_TRUE(s.loggingEnabled) << "a flag once on stays on";
  EXPECT_EQ(s.onlineContainer, L"http://127.0.0.1:9/x?a=b");
}

TEST(TpSettings, ResourcesFileWinsOverTheLibraryFolder) {
  TpTestHome home;
  const std::string folder = home.LibraryFolder();
  // Asked before either file exists, so this checks that the library folder is the fallback. With
  // both files written, the one in the resources folder supplies the environment.
  EXPECT_EQ(GetInitFilePath(L"tallyport.ini"), std::wstring(folder.begin(), folder.end()) + L"/tallyport.ini");
  home.WriteIni(home.LibraryFolder(), "TRACKING_ENVIRONMENT=library\n");
  home.WriteIni(home.ResourcesFolder(), "TRACKING_ENVIRONMENT=bundle\n");
  Settings s;
  ReadSettings(s);
  EXPECT_EQ(s.trackingEnvironment, L"bundle");
}

TEST(TpLog, WritesTaggedLinesIntoTheFileOfTheDay) {
  TpTestHome home;
  LogTrace(L"before config");  // logging off: nothing
  // At this level trace and error lines are written while warning and debug lines are dropped,
  // hence exactly two lines below.
  ConfigLog(true, kLogError);
  LogTrace(L"value %d of %ls", 7, L"x\u00e9");
  LogError(L"bad");
  LogWarning(L"not at level 2");
  LogDebug(L"not at level 2");
  ConfigLog(false, kLogError);
  std::string log = home.ReadLog();
  // The pattern takes the leading space, the local date and time, the tag and the line end. Only
  // TRACE and ERROR match, so other text in the file is not counted.
  std::regex line(R"( \[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (TRACE|ERROR)\].*\n)");
  auto begin = std::sregex_iterator(log.begin(), log.end(), line);
  std::vector<std::string> lines;
  for (auto it = begin; it != std::sregex_iterator(); ++it) lines.push_back(it->str());
  ASSERT_EQ(lines.size(), 2u) << log;
  // The wide character é comes out as its two UTF-8 bytes, c3 a9.
  EXPECT_NE(lines[0].find("TRACE]value 7 of x\xc3\xa9\n"), std::string::npos);
  EXPECT_NE(lines[1].find("ERROR]bad\n"), std::string::npos);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char name[64];
  // The file is named after the local date, so the expected name is built with localtime_r rather
  // than from UTC.
  std::strftime(name, sizeof name, "/tallyport_%Y-%m-%d.log", &tm);
  EXPECT_TRUE(std::filesystem::exists(home.LibraryFolder() + name));
}

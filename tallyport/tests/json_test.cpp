// The event JSON: its exact layout, list values, and escaping of outside text.
#include <gtest/gtest.h>

#include "TpEventJson.h"
#include "TpSettings.h"
#include "TpText.h"
#include "TpTransport.h"

using namespace Tallyport;

namespace {

// Only three fields are filled. The others stay zeroed, and the expected layout shows that empty
// fields are left out of coreData.
ANALYTICS_CORE_DATA Record() {
  ANALYTICS_CORE_DATA r{};
  CopyField(r.productName, 128, L"Quova");
  CopyField(r.language, 3, L"en");
  CopyField(r.memorySize, 128, L"16 GB");
  return r;
}

}  // namespace

TEST(TpEventJson, WritesTheFixedLayout) {
  Settings s;
  s.trackingEnvironment = L"";
  // A leading [] marks a list: []a,b,,c becomes [a,b,c], losing its empty element, and a bare []
  // drops the whole item. The item after it shows that the commas still come out right. The empty
  // environment set above falls back to production.
  EventItems items = {{L"k", L"v"}, {L"list", L"[]a,b,,c"}, {L"empty", L"[]"}, {L"last", L"z"}};
  std::wstring got = BuildEventJson(L"pid", L"application.launched", L"2026-12-21", s, Record(), items);
  std::wstring want =
      L"{\n"
      L"\"productId\":\"pid\",\n"
      L"\"eventName\":\"application.launched\",\n"
      L"\"eventTimestamp\":\"2026-12-21\",\n"
      L"\"alertingEnabled\":false,\n"
      L"\"loggingEnabled\":false,\n"
      L"\"trackingEnvironment\":\"production\",\n"
      L"\"coreData\": {\n"
      L"\"productName\":\"Quova\",\n"
      L"\"language\":\"en\",\n"
      L"\"memorySize\":\"16 GB\"\n"
      L"},\n"
      L"\"eventData\": {\n"
      L"\"k\":\"v\",\n"
      L"\"list\":\"[a,b,c]\",\n"
      L"\"last\":\"z\"}\n"
      L"}\n";
  EXPECT_EQ(got, want);
}

TEST(TpEventJson, NoTimestampNoDataAndEmptyRecord) {
  Settings s;
  // A null timestamp removes its line altogether. An empty record leaves a blank line between the
  // coreData braces, and empty event data leaves none.
  std::wstring got = BuildEventJson(L"p", L"e", nullptr, s, ANALYTICS_CORE_DATA{}, {});
  EXPECT_EQ(got, L"{\n\"productId\":\"p\",\n\"eventName\":\"e\",\n\"alertingEnabled\":false,\n"
                 L"\"loggingEnabled\":false,\n\"trackingEnvironment\":\"production\",\n\"coreData\": {\n\n},\n"
                 L"\"eventData\": {\n}\n}\n");
}

TEST(TpEventJson, OutsideTextCannotChangeTheShape) {
  Settings s;
  // Unescaped, the first value would end its string early and add an injected key of its own. Keys
  // and the product id need the same escaping as values.
  EventItems items = {{L"a\"b", L"x\",\"injected\":\"1"}, {L"back\\slash", L"line\nfeed\x01"}};
  std::wstring got = BuildEventJson(L"p\"", L"e", nullptr, s, ANALYTICS_CORE_DATA{}, items);
  EXPECT_NE(got.find(L"\"productId\":\"p\\\"\""), std::wstring::npos);
  EXPECT_NE(got.find(L"\"a\\\"b\":\"x\\\",\\\"injected\\\":\\\"1\""), std::wstring::npos);
  EXPECT_NE(got.find(L"\"back\\\\slash\":\"line\\nfeed\\u0001\""), std::wstring::npos);
}

// Empty parts between bars are skipped, so |a=1|b=2| gives two items. A doubled equals sign counts
// as one, but a=1=2 has three parts and fails, as do a part with no value and one with no key.
// Empty text is valid and gives no items, and the failing cases leave the list empty.
TEST(TpEventJson, EventDataItemsFollowTheSplittingRule) {
  struct Case {
    const wchar_t* data;
    bool ok;
    EventItems items;
  } cases[] = {
      {L"a=1|b=2", true, {{L"a", L"1"}, {L"b", L"2"}}},
      {L"|a=1|b=2|", true, {{L"a", L"1"}, {L"b", L"2"}}},
      {L"a==1", true, {{L"a", L"1"}}},
      {L"a=1=2", false, {}},
      {L"a", false, {}},
      {L"=1", false, {}},
      {L"", true, {}},
  };
  for (const auto& c : cases) {
    EventItems items;
    EXPECT_EQ(ParseEventData(c.data, items), c.ok) << WideToUtf8(c.data);
    EXPECT_EQ(items, c.items);
  }
}

// Single quote, double quote, backslash, newline and carriage return are escaped, while a tab
// passes unchanged. The script catches what trackEvent throws and returns false, so its evaluation
// completes either way.
TEST(TpTransport, ScriptEscapesForASingleQuotedString) {
  EXPECT_EQ(TpTransport::EscapeForSingleQuotes(L"a'b\\c\nd\"e\rf\tg"), L"a\\'b\\\\c\\nd\\\"e\\rf\\tg");
  EXPECT_EQ(TpTransport::ScriptFor(L"{}"),
            L"(function(){try{trackEvent('{}');return true;}catch(e){return false;}})();");
}

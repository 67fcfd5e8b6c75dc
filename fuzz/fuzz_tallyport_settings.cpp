// Feeds arbitrary bytes to the settings parser and, as wide text, to the event-data parser and the
// event JSON writer; the JSON must stay one object whatever the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "TpEventJson.h"
#include "TpSettings.h"
#include "TpText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Tallyport;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Settings settings;
  ApplySettingsText(bytes, settings);
  std::wstring text;
  if (!Utf8ToWide(bytes, text)) return 0;
  DoParseParameters(text);
  EventItems items;
  if (ParseEventData(text, items)) {
    ANALYTICS_CORE_DATA record{};
    CopyField(record.productName, 128, text);
    std::wstring json = BuildEventJson(text, text, text.c_str(), settings, record, items);
    if (json.empty() || json.front() != L'{' || json.back() != L'\n') __builtin_trap();
  }
  return 0;
}

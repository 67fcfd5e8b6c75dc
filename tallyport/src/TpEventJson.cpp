// Builds the event JSON. A value beginning with "[]" is a list: the rest is cut at "," and written as
// "[a,b]"; a list with no element writes no entry (and no separator for it).
#include "TpEventJson.h"

#include <cstdio>

#include "TpSettings.h"
#include "TpText.h"

namespace Tallyport {

// Turns an event's "key=value" text into items and writes them, with the settings and the core
// record, as one JSON text. Parsing is all or nothing: one malformed item empties the list and
// fails the call. JsonString puts the quotes and escapes around names and values, so
// BuildEventJson only adds fixed layout between them.
bool ParseEventData(const std::wstring& data, EventItems& items) {
  items.clear();
  for (const auto& item : Split(data, L"|")) {
    auto kv = Split(item, L"=");
    // "k=a=b" cuts into three pieces and is refused, so a value cannot contain "=".
    if (kv.size() != 2) {
      items.clear();
      return false;
    }
    items.emplace_back(kv[0], kv[1]);
  }
  return true;
}

std::wstring JsonString(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      case L'\b': out += L"\\b"; break;
      case L'\f': out += L"\\f"; break;
      default:
        if (static_cast<uint32_t>(c) < 0x20 || c == 0x2028 || c == 0x2029) {
          wchar_t buf[8];
          std::swprintf(buf, 8, L"\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += L"\"";
  return out;
}

std::wstring BuildEventJson(const std::wstring& productId, const std::wstring& eventName, const wchar_t* timestamp,
                            const Settings& settings, const ANALYTICS_CORE_DATA& r, const EventItems& items) {
  auto flag = [](bool b) { return std::wstring(b ? L"true" : L"false"); };
  std::wstring j = L"{\n";
  j += L"\"productId\":" + JsonString(productId) + L",\n";
  j += L"\"eventName\":" + JsonString(eventName) + L",\n";
  // Only a null timestamp drops the line; an empty one is written as "".
  if (timestamp) j += L"\"eventTimestamp\":" + JsonString(timestamp) + L",\n";
  j += L"\"alertingEnabled\":" + flag(settings.alertingEnabled) + L",\n";
  j += L"\"loggingEnabled\":" + flag(settings.loggingEnabled) + L",\n";
  j += L"\"trackingEnvironment\":" +
       JsonString(settings.trackingEnvironment.empty() ? L"production" : settings.trackingEnvironment) + L",\n";
  j += L"\"coreData\": {\n";
  const std::pair<const wchar_t*, const wchar_t*> fields[] = {
      {L"productName", r.productName}, {L"appName", r.appName},
      {L"buildNumber", r.buildNumber}, {L"language", r.language},
      {L"sourceId", r.sourceId},       {L"operatingSystem", r.operatingSystem},
      {L"bitness", r.bitness},         {L"osVersion", r.osVersion},
      {L"hwid", r.hwid},               {L"emailaddress", r.emailaddress},
      {L"architecture", r.architecture}, {L"coreNumber", r.coreNumber},
      {L"maxClockSpeed", r.maxClockSpeed}, {L"manufacturerName", r.manufacturerName},
      {L"memorySize", r.memorySize},
  };
  // The separator goes before an entry, not after it, so skipped fields leave no stray comma.
  bool first = true;
  for (const auto& [name, text] : fields) {
    if (text[0] == L'\0') continue;
    if (!first) j += L",\n";
    first = false;
    j += JsonString(name) + L":" + JsonString(text);
  }
  j += L"\n},\n";
  j += L"\"eventData\": {\n";
  first = true;
  for (const auto& [key, value] : items) {
    std::wstring written;
    // "[]a,b" becomes the text "[a,b]", still written as a JSON string and not as an array. An
    // empty list must be skipped here, before the separator is added.
    if (value.rfind(L"[]", 0) == 0) {
      auto elements = Split(value.substr(2), L",");
      if (elements.empty()) continue;
      written = L"[";
      for (std::size_t i = 0; i < elements.size(); ++i) written += (i ? L"," : L"") + elements[i];
      written += L"]";
    } else {
      written = value;
    }
    if (!first) j += L",\n";
    first = false;
    j += JsonString(key) + L":" + JsonString(written);
  }
  j += L"}\n}\n";
  return j;
}

}  // namespace Tallyport

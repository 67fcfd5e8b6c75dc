// The event JSON handed to the container page. The layout is fixed line by line (product, name,
// optional timestamp, the flags, environment, "coreData" with the non-empty record fields, "eventData"
// with the event's items); every text is escaped as JSON, so outside text cannot change its shape.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tallyport/tallyport.h"

namespace Tallyport {

struct Settings;

using EventItems = std::vector<std::pair<std::wstring, std::wstring>>;

// Cuts "k=v|k=v" into items; false when an item does not give exactly a key and a value.
bool ParseEventData(const std::wstring& data, EventItems& items);

std::wstring JsonString(const std::wstring& text);

std::wstring BuildEventJson(const std::wstring& productId, const std::wstring& eventName, const wchar_t* timestamp,
                            const Settings& settings, const ANALYTICS_CORE_DATA& record, const EventItems& items);

}  // namespace Tallyport

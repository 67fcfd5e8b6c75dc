// The library's state behind the C interface: the product id, the record, the settings. One lock guards
// all of it, since trackEvent may run on any thread while release runs on another.
#pragma once

#include <string>

#include "tallyport/tallyport.h"

namespace Tallyport {

// The trace line of an event without the personal fields (the e-mail address and the hardware id).
std::wstring TraceLineForEvent(const std::wstring& name, const std::wstring& productId, const ANALYTICS_CORE_DATA& r,
                               bool alerting, bool logging, const std::wstring& environment,
                               const std::wstring& data);

}  // namespace Tallyport

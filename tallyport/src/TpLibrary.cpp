// initialize, updateCoreData, trackEvent and release.
#include "TpLibrary.h"

#include <memory>
#include <mutex>

#include "TpEventJson.h"
#include "TpLog.h"
#include "TpMachineFacts.h"
#include "TpSettings.h"
#include "TpText.h"
#include "TpTransport.h"

namespace Tallyport {

namespace {

// Keeps one process-wide state behind the C functions and turns each tracked event into JSON for
// the transport. A non-empty productId means initialised, and record is non-null exactly then, so
// functions that check productId first may dereference record. initialize must come before
// updateCoreData and trackEvent, and release ends that period. These four hold the mutex for their
// whole run, so an event sees one consistent record and settings.
struct LibraryState {
  std::mutex mutex;
  std::wstring productId;  // empty: not initialised
  std::unique_ptr<ANALYTICS_CORE_DATA> record;
  Settings settings;
  LibraryState() { settings.onlineContainer = kDefaultContainerUrl; }
};

// The local static is built once even when first calls race. Being a pointer that is never
// deleted, it has no destructor to run at exit while another thread still uses the mutex.
LibraryState& State() {
  static LibraryState* state = new LibraryState();  // lives until the process ends
  return *state;
}

bool IsEmpty(const wchar_t* s) { return s == nullptr || s[0] == L'\0'; }

// The size passed is the field's element count, 3 for language, so this works only on array
// members and where the names dst and src exist.
#define TP_COPY(field) CopyField(dst.field, sizeof dst.field / sizeof(wchar_t), src.field)
#define TP_COPY_IF_SET(field) \
  if (src.field[0] != L'\0') TP_COPY(field)

// Empty fields are copied too, which gives a new record the caller's exact values. The caller's
// system fields are ignored, since FillMachineFacts sets them.
void CopyCallerFields(ANALYTICS_CORE_DATA& dst, const ANALYTICS_CORE_DATA& src) {
  TP_COPY(productName); TP_COPY(appName); TP_COPY(buildNumber); TP_COPY(language);
  TP_COPY(sourceId); TP_COPY(hwid); TP_COPY(emailaddress);
}

// An empty field means "keep the old value", so a field cannot be blanked this way. The fields
// from architecture onwards are never taken from the caller.
void UpdateFields(ANALYTICS_CORE_DATA& dst, const ANALYTICS_CORE_DATA& src) {
  TP_COPY_IF_SET(productName); TP_COPY_IF_SET(appName); TP_COPY_IF_SET(buildNumber);
  TP_COPY_IF_SET(language); TP_COPY_IF_SET(sourceId); TP_COPY_IF_SET(hwid);
  TP_COPY_IF_SET(emailaddress); TP_COPY_IF_SET(operatingSystem); TP_COPY_IF_SET(bitness);
  TP_COPY_IF_SET(osVersion);
}
#undef TP_COPY_IF_SET
#undef TP_COPY

#define TP_SET(field, value) CopyField(r.field, sizeof r.field / sizeof(wchar_t), value)
void FillMachineFacts(ANALYTICS_CORE_DATA& r) {
  TP_SET(operatingSystem, GetOperatingSystem());
  TP_SET(bitness, GetOSArchitecture());
  TP_SET(osVersion, GetOSVersion());
  TP_SET(architecture, GetArchitecture());
  TP_SET(coreNumber, GetCoreNumber());
  TP_SET(maxClockSpeed, GetMaxClockSpeed());
  TP_SET(manufacturerName, GetManufacturerName());
  TP_SET(memorySize, GetMemorySize());
}
#undef TP_SET

}  // namespace

// Gives a line such as
// "Start:productId=P1|productName=App|...|trackingEnvironment=production|k=v". Empty fields still
// appear, as "language=", unlike in the JSON. The hwid and emailaddress fields are left out
// because this line goes to the log.
std::wstring TraceLineForEvent(const std::wstring& name, const std::wstring& productId, const ANALYTICS_CORE_DATA& r,
                               bool alerting, bool logging, const std::wstring& environment,
                               const std::wstring& data) {
  std::wstring line = name + L":productId=" + productId;
  const std::pair<const wchar_t*, const wchar_t*> fields[] = {
      {L"productName", r.productName}, {L"appName", r.appName},         {L"buildNumber", r.buildNumber},
      {L"language", r.language},       {L"sourceId", r.sourceId},       {L"operatingSystem", r.operatingSystem},
      {L"bitness", r.bitness},         {L"osVersion", r.osVersion},
  };
  for (const auto& [key, text] : fields) line += std::wstring(L"|") + key + L"=" + text;
  line += std::wstring(L"|alertingEnabled=") + (alerting ? L"true" : L"false");
  line += std::wstring(L"|loggingEnabled=") + (logging ? L"true" : L"false");
  line += L"|trackingEnvironment=" + (environment.empty() ? std::wstring(L"production") : environment);
  if (!data.empty()) line += L"|" + data;
  return line;
}

}  // namespace Tallyport

using namespace Tallyport;

extern "C" {

int initialize(const wchar_t* productId, const ANALYTICS_CORE_DATA* coreData) {
  LibraryState& s = State();
  std::lock_guard lock(s.mutex);
  // This check comes before the argument checks, so a second call answers 1 even with null
  // arguments.
  if (!s.productId.empty()) return TALLYPORT_ALREADY_INITIALIZED;
  if (IsEmpty(productId) || coreData == nullptr) return TALLYPORT_BAD_ARGUMENT;
  s.productId = productId;
  if (!s.record) s.record = std::make_unique<ANALYTICS_CORE_DATA>();
  CopyCallerFields(*s.record, *coreData);
  FillMachineFacts(*s.record);
  // Settings are read before ConfigLog, which needs their logging flag, and the first trace comes
  // after both.
  ReadSettings(s.settings);
  ConfigLog(s.settings.loggingEnabled, kLogError);
  LogTrace(L"Call initialize");
  return TALLYPORT_OK;
}

int updateCoreData(const ANALYTICS_CORE_DATA* coreData) {
  LibraryState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.productId.empty()) return TALLYPORT_NOT_INITIALIZED;
  if (coreData == nullptr) return TALLYPORT_BAD_ARGUMENT;
  UpdateFields(*s.record, *coreData);
  return TALLYPORT_OK;
}

int trackEvent(const wchar_t* eventName, const wchar_t* eventData, const wchar_t* eventTimestamp) {
  LibraryState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.productId.empty()) return TALLYPORT_NOT_INITIALIZED;
  if (IsEmpty(eventName)) return TALLYPORT_BAD_ARGUMENT;
  const std::wstring data = eventData ? eventData : L"";
  EventItems items;
  // Null and empty data skip the parser and give an event with an empty "eventData" object.
  if (!data.empty() && !ParseEventData(data, items)) {
    LogError(L"Invalid eventData pattern: %ls", data.c_str());
    return TALLYPORT_BAD_ARGUMENT;
  }
  TpTransport::QueuedEvent event;
  event.json = BuildEventJson(s.productId, eventName, eventTimestamp, s.settings, *s.record, items);
  // BuildEventJson leaves out empty fields, so blanking these two in a copy removes them from the
  // text meant for logging, while event.json keeps them.
  ANALYTICS_CORE_DATA redacted = *s.record;
  redacted.hwid[0] = L'\0';
  redacted.emailaddress[0] = L'\0';
  event.logged = BuildEventJson(s.productId, eventName, eventTimestamp, s.settings, redacted, items);
  int rc = TpTransport::Instance().trackEventData(s.settings.onlineContainer, std::move(event), s.settings.alertingEnabled);
  if (rc == 0 && s.settings.loggingEnabled) {
    LogTrace(L"trackData:\n %ls",
             TraceLineForEvent(eventName, s.productId, *s.record, s.settings.alertingEnabled,
                               s.settings.loggingEnabled, s.settings.trackingEnvironment, data)
                 .c_str());
  }
  return rc;
}

int release(void) {
  LibraryState& s = State();
  std::lock_guard lock(s.mutex);
  LogTrace(L"release start");
  if (s.productId.empty()) return TALLYPORT_NOT_INITIALIZED;
  // Clearing the id makes later calls answer 200 until initialize runs again. The settings object
  // is not reset. The lock is held until the transport has been released, so no trackEvent can
  // slip in between.
  s.productId.clear();
  s.record.reset();
  TpTransport::Instance().releaseTrackEvent();
  LogTrace(L"release end");
  return TALLYPORT_OK;
}

void tallyportSetAlertHandler(TallyportAlertHandler handler) { TpTransport::Instance().SetAlertHandler(handler); }

// Asks the transport without checking productId or taking the state mutex, so it also answers
// before initialize and after release.
int tallyportPendingEvents(void) { return static_cast<int>(TpTransport::Instance().PendingCount()); }

}  // extern "C"

/* libtallyport: usage analytics.
 *
 * The application hands the library a record of product and machine facts once, then named usage
 * events. Each event becomes a JSON text that the library passes to the script of a container web page
 * loaded in a hidden web view; the page does the sending. Every call answers a number and never throws:
 *   0   done                      1   already initialised
 *   200 not initialised           201 missing or malformed argument
 * Text is wide (wchar_t, UTF-32 here). Events leave only while the application's Qt event loop runs. */
#ifndef TALLYPORT_TALLYPORT_H
#define TALLYPORT_TALLYPORT_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TALLYPORT_API __attribute__((visibility("default")))

enum {
  TALLYPORT_OK = 0,
  TALLYPORT_ALREADY_INITIALIZED = 1,
  TALLYPORT_NOT_INITIALIZED = 200,
  TALLYPORT_BAD_ARGUMENT = 201
};

/* Fixed-size, NUL-terminated wide fields. Fields 8 to 15 are computed by the library. */
typedef struct ANALYTICS_CORE_DATA {
  wchar_t productName[128];
  wchar_t appName[128];
  wchar_t buildNumber[128];
  wchar_t language[3];
  wchar_t sourceId[128];
  wchar_t hwid[128];
  wchar_t emailaddress[321];
  wchar_t operatingSystem[128];
  wchar_t bitness[128];
  wchar_t osVersion[128];
  wchar_t architecture[128];
  wchar_t coreNumber[128];
  wchar_t maxClockSpeed[128];
  wchar_t manufacturerName[128];
  wchar_t memorySize[128];
} ANALYTICS_CORE_DATA;

/* Starts the library for a product: 0, 1 when already started (nothing changes), 201 for a null or
 * empty product id or a null record. */
TALLYPORT_API int initialize(const wchar_t* productId, const ANALYTICS_CORE_DATA* coreData);

/* Replaces the caller's fields (and the system fields 8-10) that are not empty: 0, 200, 201. */
TALLYPORT_API int updateCoreData(const ANALYTICS_CORE_DATA* coreData);

/* Queues one event. eventData is "key=value|key=value" or null; eventTimestamp may be null.
 * 0 queued, 200 not initialised, 201 empty name or malformed data. Safe from any thread. */
TALLYPORT_API int trackEvent(const wchar_t* eventName, const wchar_t* eventData, const wchar_t* eventTimestamp);

/* Stops the library: 0, or 200 when not initialised. Queued events stay queued. */
TALLYPORT_API int release(void);

/* Where the container page's script alerts go (the application's prompter). Without a handler they
 * are logged. The handler runs on the Qt main thread. */
typedef void (*TallyportAlertHandler)(const wchar_t* message);
TALLYPORT_API void tallyportSetAlertHandler(TallyportAlertHandler handler);

/* The events still to leave: queued, or handed to the container page whose script has not yet
 * returned. 0 when there are none, and when the page could not be loaded (they never leave then).
 * A caller about to release the library waits for 0, with a limit of its own. Any thread. */
TALLYPORT_API int tallyportPendingEvents(void);

#ifdef __cplusplus
}
#endif

#endif

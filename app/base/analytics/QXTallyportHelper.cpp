// Every text is copied into a fixed wide buffer (UTF-32 here), cut to fit with its terminator. The
// table of calls is copied under its lock for each call, so a test may swap it between events.
#include "base/analytics/QXTallyportHelper.h"

#include <QLocale>
#include <QStringList>
#include <QSysInfo>
#include <array>
#include <cwchar>

#include "platform/UserDefaults.h"

#ifndef QUOVA_APP_VERSION
#define QUOVA_APP_VERSION ""
#endif

namespace quova {
namespace {

std::mutex g_callsMutex;
TallyportCalls g_calls = QXTallyportHelper::libraryCalls();

// Copies at most capacity - 1 characters and the terminator.
void copyText(wchar_t* field, std::size_t capacity, const QString& text) {
  const std::wstring wide = text.toStdWString();
  const std::size_t n = std::min(wide.size(), capacity - 1);
  std::wmemcpy(field, wide.data(), n);
  field[n] = L'\0';
}

template <std::size_t N>
void copyText(wchar_t (&field)[N], const QString& text) {
  copyText(field, N, text);
}

using TextBuffer = std::array<wchar_t, QXTallyportHelper::kTextLimit + 1>;

}  // namespace

QXTallyportHelper::QXTallyportHelper() {
  copyText(coreData_.productName, "Quova Mac");
  copyText(coreData_.appName, "Quova Mac");
  copyText(coreData_.buildNumber, "0.0");
  copyText(coreData_.language, "en");
  readOptOut();
}

QXTallyportHelper& QXTallyportHelper::sharedQXTallyportHelper() {
  static QXTallyportHelper* shared = new QXTallyportHelper;  // lives as long as the process
  return *shared;
}

TallyportCalls QXTallyportHelper::libraryCalls() {
  return {&::initialize, &::updateCoreData, &::trackEvent, &::release, &::tallyportPendingEvents};
}

void QXTallyportHelper::setCalls(const TallyportCalls& calls) {
  std::lock_guard lock(g_callsMutex);
  g_calls = calls;
}

TallyportCalls QXTallyportHelper::calls() const {
  std::lock_guard lock(g_callsMutex);
  return g_calls;
}

// Settings that could not be read may hold the user's opt-out: nothing is sent then.
void QXTallyportHelper::readOptOut() {
  const UserDefaults& store = UserDefaults::standard();
  setDisableTrackEvent(store.boolForKey("AnalyticsDoNotSend") || !store.readFailure().isEmpty());
}

bool QXTallyportHelper::initialize() {
  if (windowless()) return false;
  std::array<wchar_t, 1024> productId{};
  const std::wstring id = L"Quova";
  std::wmemcpy(productId.data(), id.data(), id.size());
  if (calls().initialize(productId.data(), &coreData_) != TALLYPORT_OK) return false;
  return updateData();
}

bool QXTallyportHelper::updateData() {
  copyText(coreData_.appName, "Quova Mac");
  copyText(coreData_.buildNumber, QStringLiteral(QUOVA_APP_VERSION));
  const QStringList languages = QLocale::system().uiLanguages();
  copyText(coreData_.language, languages.isEmpty() ? QString() : languages.first().left(2));
  copyText(coreData_.osVersion, QSysInfo::prettyProductName());
  return calls().updateCoreData(&coreData_) == TALLYPORT_OK;
}

QString QXTallyportHelper::joinData(const QVariantMap& data) {
  QString joined;
  for (auto it = data.begin(); it != data.end(); ++it) joined += it.key() + "=" + it.value().toString() + "|";
  joined.replace('\n', ' ');
  return joined;
}

bool QXTallyportHelper::trackEvent(const QString& name, const QVariantMap& data) {
  if (disableTrackEvent()) return false;
  TextBuffer nameBuffer{};
  TextBuffer dataBuffer{};
  copyText(nameBuffer.data(), nameBuffer.size(), name);
  copyText(dataBuffer.data(), dataBuffer.size(), joinData(data));
  return calls().trackEvent(nameBuffer.data(), dataBuffer.data(), nullptr) == TALLYPORT_OK;
}

bool QXTallyportHelper::uninitialize() { return calls().release() == TALLYPORT_OK; }

int QXTallyportHelper::pendingEvents() const {
  const TallyportCalls c = calls();
  return c.pendingEvents ? c.pendingEvents() : 0;
}

}  // namespace quova

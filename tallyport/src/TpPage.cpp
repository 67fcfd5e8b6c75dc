// Navigation filter and alert relay of the hidden page.
#include "TpPage.h"

#include "TpLog.h"
#include "TpTransport.h"

namespace Tallyport {

bool TpPage::IsAllowedUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool TpPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  if (IsAllowedUrl(url)) return true;
  LogError(L"Refused navigation to %ls", url.toString().toStdWString().c_str());
  return false;
}

void TpPage::javaScriptAlert(const QUrl&, const QString& msg) {
  TpTransport::Instance().ShowAlert(msg.toStdWString());
}

}  // namespace Tallyport

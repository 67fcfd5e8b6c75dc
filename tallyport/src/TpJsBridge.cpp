// Messages from the container page.
#include "TpJsBridge.h"

#include "TpLog.h"
#include "TpTransport.h"

namespace Tallyport {

// Routes the page's messages: "eventTracked" confirms one event with the transport, and a count
// below zero is not logged; other text is only logged.
void TpJsBridge::postMessage(const QString& body) {
  if (body == QStringLiteral("eventTracked")) {
    int left = TpTransport::Instance().ConfirmEvent();
    if (left >= 0) LogTrace(L"Untracked Event Count: %d", left);
    return;
  }
  LogTrace(L"JS DEBUG:\n %ls", body.toStdWString().c_str());
}

}  // namespace Tallyport

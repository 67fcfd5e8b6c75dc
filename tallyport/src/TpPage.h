// The hidden page that holds the container: it navigates only to http and https addresses and passes
// the page's script alerts to the application's alert handler (or the log).
#pragma once

#include <QWebEnginePage>

namespace Tallyport {

class TpPage : public QWebEnginePage {
  Q_OBJECT
 public:
  using QWebEnginePage::QWebEnginePage;

  static bool IsAllowedUrl(const QUrl& url);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
};

}  // namespace Tallyport

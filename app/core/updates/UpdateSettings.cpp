#include "core/updates/UpdateSettings.h"

#include "base/shell/ShellSettings.h"
#include "platform/UserDefaults.h"

namespace quova::UpdateSettings {

void registerDefaults() {
  const QString host = ShellSettings::webHost();
  if (host.isEmpty()) return;
  UserDefaults::standard().registerDefaults({{"updateHostURL", "https://" + host},
                                             {"productHomePageURL", "https://" + host + "/"}});
}

QUrl updateHostURL() { return QUrl(UserDefaults::standard().stringForKey("updateHostURL")); }
QUrl homePageURL() { return QUrl(UserDefaults::standard().stringForKey("productHomePageURL")); }

bool isWebURL(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

bool hasUpdateHost() { return isWebURL(updateHostURL()); }

}  // namespace quova::UpdateSettings

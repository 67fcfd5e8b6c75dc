// Where the update check goes: "updateHostURL" (scheme, host and port; registered as https on the
// product's web host) and the product's home page "productHomePageURL", opened when a notification
// has no usable landing page. A build without a web host registers neither: it has no update host,
// so nothing offers or runs a check.
#pragma once

#include <QUrl>

namespace quova::UpdateSettings {

// Registers the two defaults from the build's web host.
void registerDefaults();
QUrl updateHostURL();
QUrl homePageURL();
// Only web pages are ours to load or open.
bool isWebURL(const QUrl& url);
// Whether an update host is set up (a web address with a host).
bool hasUpdateHost();

}  // namespace quova::UpdateSettings

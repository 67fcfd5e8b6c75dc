/*
 * Looks up each page address in the user defaults under its own key and falls back to a value
 * fixed at build time. Nothing is cached, so a changed setting counts from the next call.
 */
#include "ui/about/AboutSettings.h"

#include "platform/UserDefaults.h"

#ifndef QUOVA_EULA_URL
// Lets the file build when no address is defined; the fallback is then empty and gives an empty
// QUrl.
#define QUOVA_EULA_URL ""
#endif
#ifndef QUOVA_BULA_URL
#define QUOVA_BULA_URL ""
#endif
#ifndef QUOVA_PRIVACY_URL
#define QUOVA_PRIVACY_URL ""
#endif
#ifndef QUOVA_AGREEMENT_FAQ_URL
#define QUOVA_AGREEMENT_FAQ_URL ""
#endif
#ifndef QUOVA_TERMS_URL
#define QUOVA_TERMS_URL ""
#endif

namespace quova::AboutSettings {
namespace {

// A stored empty string counts as not set, so it cannot blank out the fallback.
QUrl setting(const char* key, const char* fallback) {
  const QString v = UserDefaults::standard().stringForKey(QString::fromLatin1(key));
  return QUrl(v.isEmpty() ? QString::fromUtf8(fallback) : v);
}

}  // namespace

QUrl endUserAgreementURL() { return setting("QuovaEULAURL", QUOVA_EULA_URL); }
QUrl businessUserAgreementURL() { return setting("QuovaBULAURL", QUOVA_BULA_URL); }
QUrl privacyPolicyURL() { return setting("QuovaPrivacyPolicyURL", QUOVA_PRIVACY_URL); }
QUrl agreementFAQURL() { return setting("QuovaAgreementFAQURL", QUOVA_AGREEMENT_FAQ_URL); }
QUrl termsOfUseURL() { return setting("QuovaTermsOfUseURL", QUOVA_TERMS_URL); }

}  // namespace quova::AboutSettings

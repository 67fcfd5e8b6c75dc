// The pages the agreement window links to, each a setting whose default comes from the build's
// QUOVA_* cache variables (app/ui/about/CMakeLists.txt), as the web host does.
#pragma once

#include <QUrl>

namespace quova::AboutSettings {

// "QuovaEULAURL", the end-user agreement.
QUrl endUserAgreementURL();
// "QuovaBULAURL", the business-user agreement.
QUrl businessUserAgreementURL();
// "QuovaPrivacyPolicyURL".
QUrl privacyPolicyURL();
// "QuovaAgreementFAQURL", the questions about both agreements.
QUrl agreementFAQURL();
// "QuovaTermsOfUseURL".
QUrl termsOfUseURL();

}  // namespace quova::AboutSettings

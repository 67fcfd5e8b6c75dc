// A missing last use reads as 0, so the first run on a machine rates.
#include "core/vaultsend/VaultsendRating.h"

#include "base/analytics/QXTallyportHelper.h"
#include "platform/UserDefaults.h"

namespace quova::VaultsendRating {

bool takeRatingIfDue(double now) {
  UserDefaults& d = UserDefaults::standard();
  const qint64 count = d.integerForKey(kUseCountKey);
  const double last = d.object(kLastUseTimeKey).toDouble();
  const bool due = count == 3 || now - last > 604800;
  if (due) d.setInteger(kUseCountKey, 0);
  return due;
}

void recordUse(double now) {
  UserDefaults& d = UserDefaults::standard();
  d.setInteger(kUseCountKey, d.integerForKey(kUseCountKey) + 1);
  d.setObject(kLastUseTimeKey, now);
}

void trackRating(int stars) {
  QVariantMap data;
  data["review-stars"] = stars > 0 ? QVariant(stars) : QVariant(QString("skip"));
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent("application.rating", data);
}

QString surveyAnswer(int button) {
  static const char* answers[] = {"email", "cloud", "conversions", "comment", "encryption"};
  return button >= 0 && button < 5 ? QString(answers[button]) : QString();
}

QVariantMap feedbackFields(const QString& answer, bool privacyClicked, const QString& comment) {
  QVariantMap data{{"feedback.app-name", "Vaultsend"},
                   {"product.app-name", "Vaultsend"},
                   {"feedback.policyclick", privacyClicked ? "yes" : "no"},
                   {"feedback.answer", answer}};
  if (answer == "comment" && !comment.isEmpty()) data["feedback.comment"] = comment;
  return data;
}

void trackFeedback(const QString& answer, bool privacyClicked, const QString& comment) {
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent("feature.feedback", feedbackFields(answer, privacyClicked, comment));
}

}  // namespace quova::VaultsendRating

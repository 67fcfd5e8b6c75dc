// When the rating page is due and what the finish and the survey record: the use count and last use
// time in the user defaults, and the rating and feedback events.
#pragma once

#include <QString>
#include <QVariantMap>

namespace quova::VaultsendRating {

constexpr const char* kUseCountKey = "VaultsendUseCount";
constexpr const char* kLastUseTimeKey = "VaultsendLastUseTime";

// Asked when a run starts: the fourth count or a week since the last use; when due the count is reset.
bool takeRatingIfDue(double nowSeconds);
// The finish: one more use, now.
void recordUse(double nowSeconds);
// "application.rating" with the stars (1 to 5) or "skip" for 0.
void trackRating(int stars);
// The answer of a ticked survey button: 0 email, 1 cloud, 2 conversions, 3 comment, 4 encryption.
QString surveyAnswer(int button);
// "feature.feedback"; the comment only with the answer "comment" and some text.
QVariantMap feedbackFields(const QString& answer, bool privacyClicked, const QString& comment);
void trackFeedback(const QString& answer, bool privacyClicked, const QString& comment);

}  // namespace quova::VaultsendRating

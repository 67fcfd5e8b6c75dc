// The answer of a part of the application that this build does not have yet: raised where the program
// reaches such a part, shown as an alert when a menu command reached it, and a failed script command
// (exit 1) when a script did.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

namespace quova {

class FeatureUnavailable : public std::runtime_error {
 public:
  explicit FeatureUnavailable(const QString& feature);
  QString feature() const { return feature_; }
  // "“FEATURE” is not available in this build."
  QString text() const;
  [[noreturn]] static void raise(const QString& feature) { throw FeatureUnavailable(feature); }
  // Runs the command; an unavailable part it reaches is told in an alert.
  static void alertIfUnavailable(const std::function<void()>& command);

 private:
  QString feature_;
};

}  // namespace quova

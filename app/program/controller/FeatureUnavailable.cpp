// The alert is a plain informational one through the prompter, so tests answer and read it.
#include "program/controller/FeatureUnavailable.h"

#include "base/shell/QXLogger.h"
#include "platform/Prompter.h"

namespace quova {

FeatureUnavailable::FeatureUnavailable(const QString& feature)
    : std::runtime_error(QString("\u201C%1\u201D is not available in this build.").arg(feature).toStdString()),
      feature_(feature) {}

QString FeatureUnavailable::text() const { return QString::fromStdString(what()); }

void FeatureUnavailable::alertIfUnavailable(const std::function<void()>& command) {
  try {
    command();
  } catch (const FeatureUnavailable& e) {
    QXLog_(e.text());
    Prompter::shared().runAlert({e.text(), QString(), {"OK"}, AlertRequest::Style::Informational});
  }
}

}  // namespace quova

// The alert is modal, through the prompter.
#include "core/cloud/PickerItemNames.h"

#include "platform/Prompter.h"

namespace quova {

bool checkAndSanitizeIllegalFileNameWithItem(PickerItemRef& item) {
  const QString name = item.name();
  if (name.toUtf8().size() > 255) {
    Prompter::shared().runAlert(
        {"Error",
         QString("The name of the selected item \"%1%2\" is too long. Mac OS X has a 256 character limit for names. "
                 "Please rename the item and try again.")
             .arg(name.left(8) + "...", name.right(7)),
         {"OK"},
         AlertRequest::Style::Warning});
    return false;
  }
  QString clean = name;
  for (QChar c : QStringLiteral("/\\?%*|\"<>")) clean.remove(c);
  // A new item under the clean name: the picked one keeps its own.
  if (clean != name) item = item.withName(clean);
  return true;
}

}  // namespace quova

// The words are the display names without their spaces.
#include "core/window/CloudCommandNames.h"

#include "core/cloud/CloudNames.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"

namespace quova::CloudCommandNames {

// Finds the cloud by rebuilding each possible action name and comparing it whole, so a partial
// match yields nothing; the registry supplies the account.
QString cloudOf(const QString& action, const QString& prefix, const QStringList& tails) {
  if (!action.startsWith(prefix)) return {};
  for (const QString& cloud : CloudNames::all())
    for (const QString& tail : tails)
      if (action == prefix + CloudNames::commandForm(cloud) + tail) return cloud;
  return {};
}

QString defaultAccount(const QString& cloudName) {
  using Registry = QXSingletonCloudServiceDictionary;
  // A cloud missing from the dictionary reads as an empty list, which leads to a generated
  // identifier.
  const QStringList ids = Registry::getInstance().getMutliCloudIdentifierDictionary().value(cloudName).toStringList();
  return ids.isEmpty() ? Registry::generateAccountIdentiferWithCloudName(cloudName) : ids.first();
}

}  // namespace quova::CloudCommandNames

// The words are the display names without their spaces.
#include "window/CloudCommandNames.h"

#include <utility>

#include "cloud/QXSingletonCloudServiceDictionary.h"

namespace quova::CloudCommandNames {

// Maps action names to cloud names, and cloud names to an account identifier. An action must equal
// prefix, word and tail joined: with prefix "open" and tail "Now", "openGoogleDriveNow" gives
// "Google Drive"; anything else gives an empty string.
QString cloudOf(const QString& action, const QString& prefix, const QStringList& tails) {
  static const QList<std::pair<QString, QString>> clouds{
      {"Linkora", "Linkora"}, {"Dropbox", "Dropbox"}, {"GoogleDrive", "Google Drive"}, {"OneDrive", "OneDrive"}};
  if (!action.startsWith(prefix)) return {};
  for (const auto& [word, cloud] : clouds)
    for (const QString& tail : tails)
      if (action == prefix + word + tail) return cloud;
  return {};
}

QString defaultAccount(const QString& cloudName) {
  using Registry = QXSingletonCloudServiceDictionary;
  const QStringList ids = Registry::getInstance().getMutliCloudIdentifierDictionary().value(cloudName).toStringList();
  // The first listed account is the default; a cloud with none listed gets an identifier generated
  // from its name.
  return ids.isEmpty() ? Registry::generateAccountIdentiferWithCloudName(cloudName) : ids.first();
}

}  // namespace quova::CloudCommandNames

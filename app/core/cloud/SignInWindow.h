// The window the sidebar opens for signing in to a cloud account, in place of the cloud picker's
// sign-in view until the picker exists: after a successful sign-in it posts QXCloudLoginNotification
// (object: the service) for a new account, "RecnetCloudFileNeedLoginCloud" (object: the service's class
// name before "Service") for a recent cloud archive, else QXFileExpandedCloudNeedUpdateNotification. The
// program's signs in through the account (rclone's own sign-in); tests install a recording one.
#pragma once

#include <QString>

#include "core/cloud/CloudServiceVariant.h"

class QWidget;

namespace quova {

struct SignInRequest {
  QString cloudName;          // "Linkora", "Dropbox", "Google Drive", "OneDrive"
  QString accountIdentifier;  // "" for Linkora
  CloudServicePtr service;
  bool isAddCloud = false;
  bool isRecentCloudFile = false;
};

class SignInWindow {
 public:
  virtual ~SignInWindow() = default;
  virtual void show(const SignInRequest& request, QWidget* owner) = 0;
  // What a successful sign-in posts for the request.
  static void postSignedIn(const SignInRequest& request);

  static SignInWindow& shared();
  static void setShared(SignInWindow* window);  // nullptr restores the account sign-in
};

}  // namespace quova

// A sign-in window that records each sign-in it is asked for, and a line for each.
#pragma once

#include <QList>
#include <QStringList>

#include "core/cloud/SignInWindow.h"

namespace quova {

class RecordingSignInWindow final : public SignInWindow {
 public:
  QList<SignInRequest> requests;
  QStringList shown;
  void show(const SignInRequest& r, QWidget*) override {
    requests << r;
    shown << QString("%1 %2 add %3 recent %4").arg(r.cloudName, r.accountIdentifier).arg(r.isAddCloud).arg(r.isRecentCloudFile);
  }
};

}  // namespace quova

// The program's sign-in is the account's own: rclone's browser sign-in for an rclone cloud, the
// local-folder service's for a folder account. A new account registers itself in the registry when it
// signs in (QXCloudServiceAccount).
#include "core/cloud/SignInWindow.h"

#include "core/cloud/QXCloudServiceAccount.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"

namespace quova {

namespace {
class AccountSignInWindow final : public SignInWindow {
 public:
  void show(const SignInRequest& request, QWidget*) override {
    if (!request.service) {
      Prompter::shared().runAlert({QString("Signing in to %1 is not available in this build.").arg(request.cloudName), {},
                                   {}, AlertRequest::Style::Informational});
      return;
    }
    auto account = QXCloudServiceAccount::create(request.cloudName, request.service);
    account->loginWithComplementedHandler([request, account] { postSignedIn(request); });
  }
};

SignInWindow* g_window = nullptr;
}  // namespace

void SignInWindow::postSignedIn(const SignInRequest& r) {
  auto& center = NotificationCenter::defaultCenter();
  if (r.isAddCloud) {
    center.post("QXCloudLoginNotification", ServiceVariant(r.service));
  } else if (r.isRecentCloudFile) {
    QString name = r.service ? QString::fromStdString(r.service->className()) : QString();
    if (const qsizetype at = name.indexOf("Service"); at >= 0) name.truncate(at);
    center.post("RecnetCloudFileNeedLoginCloud", name);
  } else {
    center.post("QXFileExpandedCloudNeedUpdateNotification", ServiceVariant(r.service));
  }
}

SignInWindow& SignInWindow::shared() {
  static AccountSignInWindow program;
  return g_window ? *g_window : program;
}

void SignInWindow::setShared(SignInWindow* window) { g_window = window; }

}  // namespace quova

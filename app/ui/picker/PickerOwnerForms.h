// The picker as the owners below it reach it: the sidebar's sign-in window (the picker in its sidebar
// use) and the duplicate finder's choice of cloud folders (the picker's folder mode, code 7). One
// picker per cloud, kept for every showing. The program installs both.
#pragma once

#include <map>
#include <memory>

#include "core/cloud/DffFolderPicker.h"
#include "core/cloud/QXPickerItem.h"
#include "core/cloud/SignInWindow.h"

namespace quova {

class QXPickerWindowController;

class PickerSignInWindow final : public SignInWindow {
 public:
  PickerSignInWindow();
  ~PickerSignInWindow() override;
  void show(const SignInRequest& request, QWidget* owner) override;
  QXPickerWindowController* pickerOf(const QString& cloudName) const;

 private:
  std::map<QString, std::unique_ptr<QXPickerWindowController>> pickers_;
};

class PickerDffFolderPicker final : public DffFolderPicker {
 public:
  PickerDffFolderPicker();
  ~PickerDffFolderPicker() override;
  void show(const QString& cloudName, const QString& accountIdentifier,
            std::function<void(int code, QList<DffPickedFolder> folders)> done) override;
  QXPickerWindowController* pickerOf(const QString& cloudName) const;
  // The folder's path inside its account, "/"-separated, without a leading "/".
  static QString pathInAccount(const PickerItemRef& item);

 private:
  std::map<QString, std::unique_ptr<QXPickerWindowController>> pickers_;
};

}  // namespace quova

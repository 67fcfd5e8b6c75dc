// The folder panel: an open panel that chooses one folder, shown as a sheet on a window, with an
// explanation text below it and a check of the chosen folder. A refused folder beeps and keeps the
// panel up. The widget form is a QFileDialog marked as a panel (so the prompter reports a panel as the
// key window while it is up): Qt's own where it shows the text or checks the folder, else the
// desktop's folder dialog where the platform has one.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>

class QWidget;

namespace quova {

struct FolderPanelRequest {
  QString objectName;
  QString title;
  QString accessoryText;
  QString directory;
  // Answers whether the folder may be chosen; empty: every folder may.
  std::function<bool(const QString& folder)> validate;
};

class FolderPanel {
 public:
  virtual ~FolderPanel() = default;
  // Whether the desktop's own folder dialog may answer: no text to show and no check of ours.
  static bool takesNativeDialog(const FolderPanelRequest& request) {
    return request.accessoryText.isEmpty() && !request.validate;
  }
  // done(ok, folder) runs on the main thread once the panel has ended.
  virtual void beginSheet(QWidget* window, const FolderPanelRequest& request,
                          std::function<void(bool ok, const QString& folder)> done) = 0;
  static FolderPanel& shared();
  static void setShared(FolderPanel* panel);  // nullptr restores the widget panel
};

class WidgetFolderPanel final : public FolderPanel {
 public:
  void beginSheet(QWidget* window, const FolderPanelRequest& request,
                  std::function<void(bool ok, const QString& folder)> done) override;
};

}  // namespace quova

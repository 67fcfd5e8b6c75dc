// The widget panel checks the folder in accept().
#include "platform/FolderPanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "platform/MainThread.h"
#include "platform/Prompter.h"

namespace quova {

namespace {
// The panel set through setShared(); it is not owned here, so it must outlive its use. While it is
// null, shared() answers with the widget panel.
FolderPanel* g_shared = nullptr;

class CheckedFolderDialog final : public QFileDialog {
 public:
  CheckedFolderDialog(QWidget* parent, const FolderPanelRequest& request)
      : QFileDialog(parent, request.title, request.directory), validate_(request.validate) {
    setObjectName(request.objectName);
    // Nothing of ours to show or check: the desktop's own folder dialog where the platform has one.
    if (!FolderPanel::takesNativeDialog(request)) setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setProperty("quovaPanel", true);
    if (!request.accessoryText.isEmpty()) {
      // A request with text has already turned the native dialog off above, so layout() is that of
      // Qt's own dialog. If it is not a grid, the cast gives null and the text is left out.
      if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        auto* text = new QLabel(request.accessoryText, this);
        text->setTextFormat(Qt::PlainText);
        text->setObjectName("accessoryText");
        text->setWordWrap(true);
        // rowCount() is one past the last row: a grid with rows 0 to 3 gets the text in row 4,
        // across all columns.
        grid->addWidget(text, grid->rowCount(), 0, 1, grid->columnCount());
      }
    }
  }
  void accept() override {
    // With nothing selected, value(0) gives an empty string, and that is what the check receives.
    const QString folder = selectedFiles().value(0);
    if (validate_ && !validate_(folder)) {
      QApplication::beep();
      return;
    }
    QFileDialog::accept();
  }

 private:
  std::function<bool(const QString&)> validate_;
};
}  // namespace

FolderPanel& FolderPanel::shared() {
  static WidgetFolderPanel widgetPanel;
  return g_shared ? *g_shared : widgetPanel;
}

void FolderPanel::setShared(FolderPanel* panel) { g_shared = panel; }

void WidgetFolderPanel::beginSheet(QWidget* window, const FolderPanelRequest& request,
                                   std::function<void(bool, const QString&)> done) {
  auto* dialog = new CheckedFolderDialog(window, request);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The callback reads the selection from the dialog, so it has to run before the dialog, which
  // deletes itself on close, is destroyed. A cancelled panel calls done too, with ok false.
  Prompter::shared().beginDialogSheet(window, dialog, [dialog, done = std::move(done)](int result) {
    if (done) done(result == QDialog::Accepted, dialog->selectedFiles().value(0));
  });
}

}  // namespace quova

// The close-save dialog: Don't Save, Cancel and Save for a new archive that was never saved, with the
// warning that files were moved into it. Save is the default button (Return), Escape is Cancel. Its
// touch-bar group is a model of items whose buttons answer as the dialog's do.
#pragma once

#include <QDialog>
#include <QList>

#include "core/window/CloseSavePrompt.h"

class QLabel;
class QPushButton;

namespace quova {

class QXCloseSaveWindowController final : public QDialog, public CloseSavePrompt {
  Q_OBJECT
 public:
  static constexpr const char* kTouchBarIdentifier = "QXCloseSaveViewController.maintouchBar";
  static constexpr const char* kGroupIdentifier = "QXCloseSaveViewController.groupItem";
  struct TouchBarItem {
    QString identifier;  // "dontsave", "cancel", "save"; "" for the large fixed space
    QString title;
    int tag = -1;
    bool blueBezel = false;
  };

  explicit QXCloseSaveWindowController(QWidget* parent = nullptr);

  int showModal() override;
  bool isSaveClose() const override { return isSaveClose_; }
  void setIsSaveClose(bool saveClose) override { isSaveClose_ = saveClose; }
  void setMovedFileWarningShown(bool shown) override;
  bool movedFileWarningShown() const override { return warningShown_; }

  // The action of the three buttons and the touch-bar ones: the tag (or the button) gives the code.
  void buttonPushed(QObject* sender);
  // The touch bar's group, in order.
  QList<TouchBarItem> touchBarItems() const;
  // A touch-bar button pressed (by its identifier).
  void touchBarButtonPushed(const QString& identifier);

  QPushButton* noSaveButton() const { return noSave_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* saveButton() const { return save_; }
  QLabel* hasMovedFileWarningLabel() const { return warning_; }

  void done(int code) override;
  void reject() override { done(Cancel); }

 private:
  QPushButton* noSave_;
  QPushButton* cancel_;
  QPushButton* save_;
  QLabel* warning_;
  bool isSaveClose_ = false;
  bool warningShown_ = false;
};

}  // namespace quova

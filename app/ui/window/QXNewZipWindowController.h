// The New Zip File window: a dialog of two pages chosen from its toolbar. The new-archive page is a
// save panel with the format choice below it (Zip, Zipx or LHA, from "prefsDefaultFormat"); its New
// makes the archive at the chosen place, replacing an existing file only after the user's Replace,
// and remembers the folder in "DefaultSavePath". The zip-and-burn page asks only for a name and makes
// the archive in a new temporary folder, its window's zip bar in burn mode. The dialog's frame stands
// for the panel's: the burn page grows it by the difference of the pages' sizes, and coming back
// restores the frame the new-archive page had.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace quova {

class QXSavePanel;

// What the window needs of the document controller.
class NewArchiveDocuments {
 public:
  virtual ~NewArchiveDocuments() = default;
  // Makes an untitled archive document for the path and type ("" for none), adds it and shows its
  // window; `burn` puts its zip bar into burn mode. Whether a document was made.
  virtual bool makeArchive(const QString& path, const QString& type, bool burn) = 0;
  // The New command: an untitled archive of its own.
  virtual void newDocument() = 0;
};

class QXNewZipWindowController final : public QObject {
  Q_OBJECT
 public:
  enum Page { NZNewZip = 0, NZZipNBurn = 1, NZGuard = 2 };
  explicit QXNewZipWindowController(NewArchiveDocuments* documents, QObject* parent = nullptr);
  ~QXNewZipWindowController() override;

  // Runs the window on a page (0 or 1) until it ends.
  void showDialogWithView(int page);

  qint64 selectedFormatIndex() const { return format_; }
  void setSelectedFormatIndex(qint64 format);
  QString archiveTypeFromFormatChosen() const;
  bool newEnabled() const { return newEnabled_; }

  // While the window runs (null otherwise).
  QDialog* window() const { return window_; }
  QXSavePanel* savePanel() const { return panel_; }
  QToolBar* pageBar() const { return pageBar_; }
  QAction* newZipItem() const { return newZipItem_; }
  QAction* zipNBurnItem() const { return zipNBurnItem_; }
  QLineEdit* burnNameText() const { return burnName_; }
  QPushButton* burnNewButton() const { return burnNew_; }
  QComboBox* formatChoice() const { return formats_; }
  QAction* selectedItem() const { return selectedItem_; }
  int shownPage() const;
  QRect saveWindowRect() const { return saveWindowRect_; }

  void toolbarItemPressed(QAction* item);
  void newPressed();
  void cancelPressed();
  void controlTextDidChange();

  // Removes a file in the way of the new archive (tests make it fail).
  static void setRemoveFileForTests(std::function<bool(const QString& path, QString* error)> remove);

 private:
  void build();
  void setView(int page);
  NewArchiveDocuments* documents_;
  qint64 format_ = 0;
  bool newEnabled_ = false;
  QPointer<QDialog> window_;
  QXSavePanel* panel_ = nullptr;
  QToolBar* pageBar_ = nullptr;
  QAction* newZipItem_ = nullptr;
  QAction* zipNBurnItem_ = nullptr;
  QAction* selectedItem_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* zipNBurnView_ = nullptr;
  QLineEdit* burnName_ = nullptr;
  QPushButton* burnNew_ = nullptr;
  QComboBox* formats_ = nullptr;
  QRect saveWindowRect_;
};

}  // namespace quova

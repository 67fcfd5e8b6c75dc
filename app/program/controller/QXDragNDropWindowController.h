// The drop window: one window for a batch of dropped files that are not archives, with three pages in
// its page bar: a new archive of copies of the files at a place picked in a save panel, an add of the
// copies to an archive that is open or was opened recently (a recent cloud archive is downloaded
// again first, and the add waits for it), and a temporary archive of the copies that is e-mailed.
// Each page carries the format, the encryption choice with one password pair shared by the pages,
// and one filter menu, the three menus always alike. Every action copies the files into a fresh
// private folder away from the main thread (the window disabled meanwhile), filters the copies, names
// the files left out, and hands the copies on; the dropped files themselves never change. A
// choose-only mode shows the recent list modally for a script and answers the chosen archive.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <functional>
#include <optional>
#include <thread>

#include "base/shell/QXDetailZipIconViewItem.h"
#include "core/documents/FilesForAdd.h"
#include "core/documents/FilterPopup.h"
#include "core/documents/PasswordFields.h"
#include "program/controller/DragNDropWindow.h"

class QDialog;

namespace quova {

class QXAppDelegate;
class QXDocumentController;
class QXZipArchiveViewController;
class Document;

class QXDragNDropWindowController : public DragNDropWindow {
  Q_OBJECT

 public:
  enum Page { NewZipPage = 0, AddPage = 1, EmailPage = 2 };
  static constexpr int kNewZipPageHeight = 285;
  static constexpr int kAddPageHeight = 475;

  QXDragNDropWindowController(const QStringList& files, QXDocumentController* controller, QXAppDelegate* delegate);
  ~QXDragNDropWindowController() override;
  // The program's maker for the application delegate.
  static DragNDropWindowMaker maker(QXDocumentController* controller, QXAppDelegate* delegate);

  QStringList filenames() const override { return filenames_; }
  void showDialogWithView(int page) override;
  QWidget* window() const override { return window_; }
  void cancelPressed() override;

  // ---- choices ----
  int selectedFormatIndex() const { return format_; }
  void setSelectedFormatIndex(int index);
  bool encrypt() const { return encrypt_; }
  void setEncrypt(bool on);
  bool addZipEncrypt() const { return addZipEncrypt_; }
  void setAddZipEncrypt(bool on);
  QString password() const { return password_; }
  QString verifyPassword() const { return verify_; }
  void setPasswords(const QString& password, const QString& verify);
  bool passwordsMatch() const { return !password_.isEmpty() && password_ == verify_; }
  bool showPassword() const { return showPassword_; }
  void setShowPassword(bool show);
  // "pwd_ok", "pwd_no" or "" beside the verify fields.
  QString matchImage() const { return matchImage_; }
  QString addZipMatchImage() const { return addZipMatchImage_; }
  int imageQualitySelectionIndex() const { return imageQuality_; }
  void setImageQualitySelectionIndex(int index);
  // NO for LHA (and then encrypt goes off).
  bool encryptionEnabled();
  // NO for an LHA archive or no selection in the shown list (and then addZipEncrypt goes off).
  bool addZipEncryptionEnabled();
  static QString selectedArchiveTypeForIndex(int index);
  static QString pathExtensionForIndex(int index);

  // ---- lists ----
  QList<QXDetailZipIconViewItem> currentlyOpen() const { return currentlyOpen_; }
  QList<QXDetailZipIconViewItem> recentlyOpened() const { return recentlyOpened_; }
  bool recentListShown() const;
  void showCurrentlyOpened();
  void showRecentlyOpened();

  // ---- filters ----
  int selectFilterIndex() const { return selectFilterIndex_; }
  QString lastSelectFilter() const { return lastSelectFilter_; }
  void filterSelectAction(FilterPopup* sender, int index);

  // ---- pages and actions ----
  void toolbarItemPressed(QAction* item);
  QAction* shownItem() const { return selectedItem_; }
  void newZipPressed();
  void zipPressed();
  void zipAndEmailPressed();
  // The choose-only mode's button: beeps while the add page's passwords disagree, else ends the modal run.
  void zipPressedForChooseOnly();
  // The recent list shown modally; the chosen archive, or nothing on cancel. The password stays readable.
  std::optional<QString> chooseRecentArchive();
  // The base path of copies: the longest leading run of folders all share.
  static QString basePathForFiles(const QStringList& paths);
  // The temporary folder an add to a recent cloud archive waits with, and that archive's path.
  QString basePath() const { return basePath_; }
  QString destCloudArchiveFilePath() const { return destCloudPath_; }
  // Whether a downloaded archive's path is the awaited one (the time-stamp folder aside).
  static bool sameCloudArchive(const QString& downloaded, const QString& awaited);
  // Whether the copies are being made (the window is disabled meanwhile).
  bool isPreparing() const { return preparing_; }

  // How the copies reach an archive window's add (the view controller's add, or its collaborators').
  using HandOver = std::function<void(QXZipArchiveViewController* vc, const QStringList& files,
                                      const QString& basePath, const QString& password, int addWay)>;
  void setHandOver(HandOver handOver) { handOver_ = std::move(handOver); }

  // ---- parts of the window ----
  QToolBar* pageBar() const { return pageBar_; }
  QAction* newZipItem() const { return newZipItem_; }
  QAction* addZipItem() const { return addZipItem_; }
  QAction* zipAndEMailItem() const { return emailItem_; }
  QWidget* saveAccessories() const { return pages_[NewZipPage]; }
  QWidget* addToZipView() const { return pages_[AddPage]; }
  QWidget* zipAndMailView() const { return pages_[EmailPage]; }
  QListWidget* currentlyOpenedScroll() const { return openList_; }
  QListWidget* recentlyOpenedScroll() const { return recentList_; }
  QRadioButton* currentlyOpenedRadioButton() const { return openRadio_; }
  QRadioButton* recentlyOpenedRadioButton() const { return recentRadio_; }
  QPushButton* zipButton() const { return zipButton_; }
  QPushButton* newZipButton() const { return newZipButton_; }
  QPushButton* emailButton() const { return emailButton_; }
  PasswordFields* passwordFields(int page) const { return fields_[page]; }
  QCheckBox* encryptBox(int page) const { return encryptBoxes_[page]; }
  QComboBox* formatMenu(int page) const { return page == EmailPage ? emailFormat_ : newZipFormat_; }
  FilterPopup* filterMenu(int page) const { return filters_[page]; }
  QLabel* matchIndicator(int page) const { return indicators_[page]; }

 private:
  void makeWindow();
  QWidget* makePage(int page);
  void fillLists();
  void initFilterList();
  void updateFilterList(int operation, int index);
  void passwordsEdited(int page);
  void showIndicators(bool afterShowChange);
  void syncControls();
  void selectionChanged();
  std::optional<QXDetailZipIconViewItem> chosenItem() const;
  // Copies the batch away from the main thread, then runs `then` on it with the copies.
  void prepareFiles(std::function<void(const FilesForAdd&)> then);
  // Once the document's queue has nothing left (its load), whether the archive loaded; false when the
  // document is gone.
  void whenLoadEnded(QPointer<Document> doc, std::function<void(bool loaded)> then);
  void warnLeftOut(const QStringList& leftOut, const QString& archiveName);
  void saveNewZipWithPath(const QString& path);
  void finishSaveNewZip(const QString& path, Document* d, const FilesForAdd& files);
  void addFilesToDownloadedRecentCloudFile(QObject* document);
  void close();

  QXDocumentController* controller_;
  QXAppDelegate* delegate_;
  QStringList filenames_;
  int format_ = 0;
  bool encrypt_ = false, addZipEncrypt_ = false, showPassword_ = false;
  QString password_, verify_;
  QString matchImage_, addZipMatchImage_;
  int imageQuality_ = 0;
  QList<QXDetailZipIconViewItem> currentlyOpen_, recentlyOpened_;
  int selectFilterIndex_ = 0;
  QString lastSelectFilter_;
  QString basePath_, destCloudPath_;
  bool preparing_ = false;
  bool syncing_ = false;
  bool closed_ = false;
  HandOver handOver_;
  std::thread worker_;  // the copies of the last action, joined before the next and when the controller goes
  QDialog* chooseOnly_ = nullptr;

  QPointer<QWidget> window_;
  QToolBar* pageBar_ = nullptr;
  QAction *newZipItem_ = nullptr, *addZipItem_ = nullptr, *emailItem_ = nullptr, *selectedItem_ = nullptr;
  QWidget* pages_[3] = {};
  PasswordFields* fields_[3] = {};
  QCheckBox* encryptBoxes_[3] = {};
  FilterPopup* filters_[3] = {};
  QLabel* indicators_[3] = {};
  QComboBox *newZipFormat_ = nullptr, *emailFormat_ = nullptr, *imageSize_ = nullptr;
  QListWidget *openList_ = nullptr, *recentList_ = nullptr;
  QRadioButton *openRadio_ = nullptr, *recentRadio_ = nullptr;
  QPushButton *zipButton_ = nullptr, *newZipButton_ = nullptr, *emailButton_ = nullptr, *chooseButton_ = nullptr;
};

}  // namespace quova

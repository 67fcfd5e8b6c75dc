// The burn sheet: writes the archive's file onto a blank CD or DVD, or into a disc image file, through
// the disc burner. Its pop-up lists "Automatic", the writers the kernel shows (polled every half second;
// a writer's medium is asked when it appears or is picked) and "Disc image file…" (a save panel for the
// .iso). Burn is on only while a writer holds a blank disc, or an image file is chosen, with room for the
// layout as xorriso measures it, and no burn runs. The status line follows this sheet's own burn; a
// failed burn says why and lets the user burn again. It is shown window-modal over the archive's window
// (not through the prompter: it runs while the burn goes on) and ends with 1 (Close after "Burn
// complete") or 0 (Cancel, which ends a running burn).
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/documents/QXZipArchive.h"
#include "platform/DiscBurner.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quova {


class QXBurnSheetController : public QDialog {
  Q_OBJECT

 public:
  explicit QXBurnSheetController(QWidget* parent = nullptr);
  ~QXBurnSheetController() override;

  // Shows the sheet for the archive; `dismissed` gets the sheet and its code once it ended.
  void beginSheetModalForArchive(QXZipArchive* archive, std::function<void(QXBurnSheetController*, int)> dismissed);
  QXZipArchive* zipArchive() const { return archive_; }
  // The file burned (the archive's file, unless set).
  QString filePath() const { return file_; }
  void setFilePath(const QString& path) { file_ = path; }

  // The folder the writers are read from (tests point it elsewhere; "" restores /sys/class/block).
  static void setWriterFolder(const QString& folder);
  // How a finished image is shown (tests record it; unset: the file manager).
  static void setRevealer(std::function<void(const QString& path)> reveal);

  // The pop-up's titles: "Automatic", the writers' names, "Disc image file…".
  QStringList listAvailableDevices() const;
  // 0 Automatic, n the n-th writer; imageIndex() the image entry.
  int selectedDrive() const { return selected_; }
  int imageIndex() const { return 1 + int(writers_.size()); }
  void selectDrive(int index);
  // The image file chosen ("" when none).
  QString imagePath() const { return image_; }
  void setImagePath(const QString& path);
  // The writer burned to ("" when none is ready); an image burns to no writer.
  QString burnDevice() const;
  // Free bytes where the burn goes (the disc's room or the image folder's), and what the layout needs
  // (-1 until measured).
  qint64 currentDiscSize() const;
  qint64 neededSize() const { return needed_; }
  bool burnEnabled() const;
  bool burnInProgress() const { return burner_.isBurning(); }
  int percentComplete() const { return percent_; }

  void burnClicked();
  void cancelClicked();
  void closeClicked();
  // Reads the writers again (the poll's work).
  void pollCurrentDevice();

  QLabel* statusLabel() const { return status_; }
  QComboBox* driveSelector() const { return drives_; }
  QProgressBar* percentageIndicator() const { return indicator_; }
  QPushButton* burnButton() const { return burn_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* closeButton() const { return close_; }
  DiscBurner* burner() { return &burner_; }

 protected:
  void reject() override { cancelClicked(); }

 private:
  struct Writer {
    DiscWriter writer;
    bool asked = false;
    DiscMedium medium;
  };
  void rebuildPopup();
  void askMedium(int index);
  void measure();
  void chooseImageFile();
  void refresh();
  void burnStatusChanged();
  void burnFinished(DiscBurner::State state);
  void end(int code);

  DiscBurner burner_;
  QPointer<QXZipArchive> archive_;
  QString file_, image_;
  std::function<void(QXBurnSheetController*, int)> dismissed_;
  QList<Writer> writers_;
  int selected_ = 0;
  qint64 needed_ = -1;
  QString measuredFor_;  // the target the size was measured for
  int measuring_ = 0;
  int percent_ = 0;
  bool complete_ = false, ended_ = false;
  QTimer* poll_;
  QLabel* status_;
  QComboBox* drives_;
  QProgressBar* indicator_;
  QPushButton *burn_, *cancel_, *close_;
};

}  // namespace quova

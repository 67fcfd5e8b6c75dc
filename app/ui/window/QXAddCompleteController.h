// The summary shown after a successful add: the archive's file count, its original and compressed
// totals, the saving in bytes and per cent, a bar graph of the two totals and whether the files will
// be encrypted. The check box stops it from appearing again ("prefsShowAddCompleteDialog", stored at
// once). The totals are read once, when the window is made; they cover every entry of the archive.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

namespace quova {

class QXBarGraphView;
class QXZipArchive;

class QXAddCompleteController : public QDialog {
  Q_OBJECT

 public:
  explicit QXAddCompleteController(QXZipArchive* archive, QWidget* parent = nullptr);

  // Runs the window modally (through the prompter) until OK or its close button.
  void runModal();
  // A byte count as "%.2f UNIT", the count divided by 1024 while it is above 1024.
  static QString transformedByteCount(int64_t bytes);
  // "SAVING (PERCENT%)": the signed difference, and the per cent only where compressed is smaller.
  static QString savingText(uint64_t uncompressed, uint64_t compressed);
  // Whether the summary follows an add of this archive, by the user default and the archive's
  // once-only hideAddComplete (cleared here when it was set).
  static bool shouldShowAfterAdd(QXZipArchive* archive);

  void okClicked();
  void notShowAgainCheckBoxClicked(bool on);

  QLabel* encryptImage() const { return encryptImage_; }
  QLabel* savingSpaceLabel() const { return saving_; }
  QLabel* fileCountLabel() const { return fileCount_; }
  QLabel* originalSize() const { return original_; }
  QLabel* compressedSize() const { return compressed_; }
  QLabel* messageLabel() const { return message_; }
  QXBarGraphView* statusBar() const { return graph_; }
  QCheckBox* notShowAgainCheckBox() const { return notShowAgain_; }
  QPushButton* okButton() const { return ok_; }

 private:
  QLabel *encryptImage_, *saving_, *fileCount_, *original_, *compressed_, *message_;
  QXBarGraphView* graph_;
  QCheckBox* notShowAgain_;
  QPushButton* ok_;
};

}  // namespace quova

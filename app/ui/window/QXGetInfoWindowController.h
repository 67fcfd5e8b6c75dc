// The Get Info window of one archive entry: its name, kind, sizes, date, place in the archive, comment
// and whether it is encrypted, beside its preview image or, until a preview exists, its file-type icon
// with a spinning indicator. The window follows the entry's key changes, so the preview shows as soon
// as it is stored. The owner stops the indicator once the preview work ends and hears of the close
// through willClose() (only for this window's own close).
#pragma once

#include <QImage>
#include <QWidget>

#include "core/documents/QXZipEntry.h"

class QLabel;
class QProgressBar;

namespace quova {

class QXGetInfoWindowController final : public QWidget {
  Q_OBJECT
 public:
  explicit QXGetInfoWindowController(const EntryPtr& entry, QWidget* parent = nullptr);
  QXZipEntry* zipEntry() const { return entry_.get(); }
  void setZipEntry(const EntryPtr& entry);
  // The preview when the entry has one, else its file-type icon.
  QImage previewImage() const;
  // "Yes" for an encrypted entry, else "None".
  QString isEncrypted() const;
  // The window is loaded: a file without a preview yet spins its indicator.
  void windowDidLoad();
  void removeProgressIndicator();
  bool isSpinning() const;
  QLabel* imageWell() const { return well_; }
  // A window closes: only this one's close is told.
  void windowWillClose(QWidget* closing);

 signals:
  void willClose(quova::QXGetInfoWindowController* controller);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void refresh();
  EntryPtr entry_;
  QLabel* well_;
  QProgressBar* spinner_;
  QLabel* fields_;
  QMetaObject::Connection watch_;
};

}  // namespace quova

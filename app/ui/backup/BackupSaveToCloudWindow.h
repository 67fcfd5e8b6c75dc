// The wizard's save-a-copy sheet: whether a copy of the finished zip goes to a second folder (a cloud
// folder, or a folder in iCloud Drive), the service and folder chosen, and the remove and overwrite
// choices. Choosing a folder ends the sheet's run with kChoosing and leaves the choice for the wizard,
// which shows the picker or panel and runs the sheet again; the values the sheet holds stay meanwhile.
#pragma once

#include <QDialog>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QToolButton;

namespace quova {

class BackupSaveToCloudWindow final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kChoosing = 2;
  struct Values {
    bool enabled = false, remove = false, overwrite = false;
    QString cloudName, identifier, entryId, parentId, display;
    bool operator==(const Values&) const = default;
  };

  explicit BackupSaveToCloudWindow(QWidget* parent = nullptr);
  void setValues(const Values& values);
  Values values() const;
  // The cloud ("iCloud" for iCloud Drive) and account of the entry chosen since the last call.
  std::optional<std::pair<QString, QString>> takeChoice();
  // "iCloud", "Linkora", or "Dropbox(a@b.c)".
  static QString serviceText(const Values& values);

 private:
  void choose(const QString& cloudName, const QString& identifier);
  void showValues();

  Values values_;
  std::optional<std::pair<QString, QString>> choice_;
  QCheckBox* enabled_ = nullptr;
  QCheckBox* remove_ = nullptr;
  QCheckBox* overwrite_ = nullptr;
  QLabel* service_ = nullptr;
  QLabel* folder_ = nullptr;
  QToolButton* popup_ = nullptr;
};

}  // namespace quova

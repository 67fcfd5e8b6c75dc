// The cloud picker as the job wizard uses it: shown for one cloud and account in the job's add-items
// mode or its choose-folder mode, it answers the code it ended with and the picked items as the job
// stores them (path inside the account, entry and parent ids). A folder pick with nothing selected
// answers the folder the picker shows. The program's picker is the cloud picker window, one per cloud,
// owned by the wizard that shows it (the window lives on the wizard's window); tests put a scripted one
// in its place.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

namespace quova {

class QXPickerWindowController;

struct JobCloudPick {
  struct Item {
    QString name;      // as the account shows it
    QString path;      // "/A/B" inside the account; "" for its top folder
    QString entryId;
    QString parentId;  // "" for the top folder
    bool isFolder = false;
  };
  int code = 0;  // the picker's code (the job codes: items 6, folder 5)
  QString cloudName;
  QString identifier;  // the account's ("" for Linkora)
  QList<Item> items;

  // The identifier a job stores for the account ("" for Linkora).
  QString jobIdentifier() const { return cloudName == "Linkora" ? QString() : identifier; }
  // The path a job stores for a picked folder ("\\" for the account's top folder).
  static QString jobFolderPath(const Item& folder) { return folder.path.isEmpty() ? QStringLiteral("\\") : folder.path; }
};

class JobCloudPicker {
 public:
  enum Mode { kChooseFolder = 6, kAddItems = 7 };
  static constexpr int kCodeFolder = 5;
  static constexpr int kCodeItems = 6;

  virtual ~JobCloudPicker() = default;
  // Shows the cloud's picker on the owner's window for the account ("" keeps the picker's own); `done`
  // runs once on the main thread.
  virtual void show(QWidget* owner, const QString& cloudName, const QString& identifier, Mode mode,
                    std::function<void(const JobCloudPick&)> done) = 0;

  // The picker tests put in place of the wizards' own (null: none).
  static JobCloudPicker* replacement();
  static void setReplacement(JobCloudPicker* picker);
  // "Linkora" or "iCloud", else "Dropbox(a@b.c)": the label a job puts before an item's path.
  static QString serviceLabel(const QString& cloudName, const QString& identifier);
};

class PickerWindowJobCloudPicker final : public JobCloudPicker {
 public:
  PickerWindowJobCloudPicker();
  ~PickerWindowJobCloudPicker() override;
  void show(QWidget* owner, const QString& cloudName, const QString& identifier, Mode mode,
            std::function<void(const JobCloudPick&)> done) override;
  QXPickerWindowController* pickerOf(const QString& cloudName) const;

 private:
  std::map<QString, std::unique_ptr<QXPickerWindowController>> pickers_;
};

}  // namespace quova

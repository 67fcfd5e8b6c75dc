// The format pop-up under the save-a-copy panel: Zip, Zipx and a third item for the archive's own
// format (titled with its extension, hidden for a Zip or Zipx archive). Each choice is told to the
// owner; selectedArchiveType answers the document type of the chosen item (the third: LHA's).
#pragma once

#include <QWidget>
#include <functional>

class QComboBox;

namespace quova {

class QXSaveAccessoryController : public QWidget {
  Q_OBJECT

 public:
  explicit QXSaveAccessoryController(QWidget* parent = nullptr);

  void configWithArchiveName(const QString& name);
  // "com.quova.zip-archive", "com.quova.zipx-archive", "public.archive.lha"; "" for no choice.
  QString selectedArchiveType() const;
  QComboBox* saveTypePopupButton() const { return popup_; }
  // Whether the third item is offered.
  bool showsThirdItem() const { return thirdShown_; }
  std::function<void(int index)> saveAccessorySelectIndexChange;

 private:
  QComboBox* popup_;
  bool thirdShown_ = true;
};

}  // namespace quova

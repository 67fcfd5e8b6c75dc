// The File types page: one pop-up per group of archive extensions, listing this application first and
// then the desktop's applications for the group's first extension, with that extension's default
// selected. Choosing an application makes it the default of every extension of the group in order,
// stopping at the first refusal; a refusal alerts and shows the first extension's default again (the
// extensions set before it keep the new application).
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "platform/DesktopApplications.h"

class QComboBox;
class QIcon;

namespace quova {

class FileTypesPage : public QWidget {
  Q_OBJECT

 public:
  struct Group {
    const char* format;
    const char* name;  // the pop-up's object name
    QStringList extensions;
  };
  static const QList<Group>& groups();

  explicit FileTypesPage(QWidget* parent = nullptr);

  // Fills the eleven pop-ups.
  void setupAssociationsLists();
  void setDefaultApplicationForButton(QComboBox* button, const QString& extension);
  // The same over desktop entries already read.
  void setDefaultApplicationForButton(QComboBox* button, const QString& extension, const QList<DesktopEntry>& entries);
  // The action of every pop-up.
  void setDefaultHandlerForButton(QComboBox* button);

  QComboBox* popUp(int group) const { return popUps_.value(group); }
  QComboBox* popUpForExtension(const QString& extension) const;
  // This application's name, item 0 of every pop-up.
  static QString ownName();

  // What makes an application the default of an extension (tests put a refusing one in its place).
  using Setter = std::function<bool(const QString& name, const QString& extension)>;
  void setSetter(Setter setter) { setter_ = std::move(setter); }

 private:
  void setupPopupButton(QComboBox* button, const QString& extension, const QList<DesktopEntry>& entries,
                        const std::function<QIcon(const QString&)>& icon);

  QList<QComboBox*> popUps_;
  Setter setter_;
};

}  // namespace quova

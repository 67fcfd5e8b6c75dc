// The list of the desktop's applications from which the user picks one to open a file that no
// application is set up for: every visible desktop entry by name, Open enabled once one is chosen.
#pragma once

#include <QDialog>
#include <optional>

#include "platform/DesktopApplications.h"

class QListWidget;
class QPushButton;

namespace quova {

class ApplicationChooserDialog final : public QDialog {
  Q_OBJECT
 public:
  // `fileName` is the file to open, as the prompt names it.
  explicit ApplicationChooserDialog(const QString& fileName, QWidget* parent = nullptr);
  // The application chosen in the list (none yet: nullopt).
  std::optional<DesktopEntry> chosen() const;
  QListWidget* list() const { return list_; }

 private:
  QList<DesktopEntry> entries_;
  QListWidget* list_;
  QPushButton* open_;
};

}  // namespace quova

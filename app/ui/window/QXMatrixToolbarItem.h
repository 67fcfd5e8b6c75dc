// A toolbar item that enables itself from the archive's state each time the window validates its
// toolbar: "Add from", "Unzip to" and "Email" (by their untranslated labels; any other label keeps
// its state). Each holds a menu of the window's commands for its places.
#pragma once

#include <QAction>

namespace quova {

class QXZipArchiveViewController;

class QXMatrixToolbarItem final : public QAction {
  Q_OBJECT
 public:
  // `label` is the untranslated label the rules know; `title` what the toolbar shows.
  QXMatrixToolbarItem(const QString& label, const QString& title, QObject* parent = nullptr);
  QString label() const { return label_; }
  void validate(const QXZipArchiveViewController& controller);

 private:
  QString label_;
};

}  // namespace quova

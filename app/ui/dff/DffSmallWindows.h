// The results window's two small windows, run through the prompter: the confirmation of a Trash or a
// permanent deletion (with its do-not-ask-again box, stored under the given key) and the conclusion of
// an action (files and space of the action and of the window's session, the files not removed with
// their reasons; Done closes the results window, Continue keeps it).
#pragma once

#include <QDialog>
#include <QList>

#include "core/dff/DffResultsSession.h"

class QCheckBox;
class QLabel;
class QListWidget;

namespace quova {

class QXDFFDeleteConfirmWindowController : public QDialog {
  Q_OBJECT

 public:
  QXDFFDeleteConfirmWindowController(const QString& message, const QString& userDefaultKey, QWidget* parent = nullptr);
  // True when confirmed (the box on stores YES under the key).
  bool ask();
  QCheckBox* checkbox() const { return checkbox_; }
  QLabel* msgLabel() const { return msgLabel_; }

 private:
  QString key_;
  QLabel* msgLabel_;
  QCheckBox* checkbox_;
};

class QXDFFConclusionWindowController : public QDialog {
  Q_OBJECT

 public:
  QXDFFConclusionWindowController(const DffCounters& action, const DffCounters& session, bool usedTrash, const QString& taskName,
                                  const QList<DffRemoval>& notRemoved = {}, QWidget* parent = nullptr);
  // True for Done, false for Continue.
  bool showConclusion();
  QLabel* label(const QString& name) const;

 private:
  QLabel* add(const QString& name, const QString& text);
};

}  // namespace quova

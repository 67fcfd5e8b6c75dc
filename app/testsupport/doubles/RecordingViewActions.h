// The content views' actions of the tests: every call is kept as a line, with settable answers for
// renames and drops.
#pragma once

#include <QStringList>

#include "core/window/ViewActions.h"

namespace quova {

class RecordingViewActions : public ViewActions {
 public:
  using ViewActions::ViewActions;
  QStringList calls;
  bool renames = true;
  bool acceptDrops = false;
  bool canRename() const override { return renames; }
  void renameFiles(const QString& name) override;
  void extractFiles(const EntryList& entries, const QString& destination, bool showInFinder) override;
  void togglePreviewPanelShown() override { calls << "togglePreviewPanelShown"; }
  Qt::DropAction draggingEntered(const QMimeData*, Qt::DropActions) override {
    calls << "draggingEntered";
    return acceptDrops ? Qt::CopyAction : Qt::IgnoreAction;
  }
  bool performDragOperation(const QMimeData*) override {
    calls << "performDragOperation";
    return acceptDrops;
  }
};

}  // namespace quova

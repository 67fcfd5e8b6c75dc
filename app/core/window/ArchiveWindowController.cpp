// Effects go to their owners in the order the model reports them; the delayed accessible name is a
// perform of the application's clock, so tests move it on with the fake clock.
#include "core/window/ArchiveWindowController.h"

#include <chrono>

#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Clock.h"

namespace quova {

// Joins the mode model to the objects that show its result. A call such as toggleZipBarShown
// changes the model inside run(), the model reports effects through the sink, apply() hands each
// to the view controller, the collaborators or a signal, and layoutChanged follows the change. The
// view controller is held by a guarded pointer and may go first; the collaborators are a raw
// pointer and must outlive this object's use of them. awake() makes the links back from the view
// controller.
ArchiveWindowController::ArchiveWindowController(QXZipArchiveViewController* viewController,
                                                 WindowHost* collaborators, QObject* parent)
    : QObject(parent), vc_(viewController), collaborators_(collaborators) {
  model_.setEffectSink([this](WindowEffect e, bool v) { apply(e, v); });
}

void ArchiveWindowController::awake() {
  // The view controller must still exist here; awake does not check vc_, unlike the effects that
  // arrive later.
  QXZipBarController* bar = vc_->zipBarController();
  // The view controller and its bar may outlive this controller (the document holds them).
  QPointer<ArchiveWindowController> self(this);
  bar->setHostCallbacks([self] { return self && !self->model_.visibility().zipBarHost; },
                        [self] { if (self) self->toggleZipBarShown(); });
  // Both branches go through run(), so layoutChanged is already emitted here, before the one that
  // ends the set-up.
  if (vc_->showZipBar())
    toggleZipBarShown();
  else
    notShowZipBar();
  QPointer<QXZipArchiveViewController> vc = vc_;
  // This block holds the view controller and not this object, so it keeps working for as long as
  // the view controller lives.
  vc_->unzipSelectionBarController()->setUnzipBlock([vc] {
    if (vc) vc->unzipFile();
  });
  vc_->setZipArchiveWindow(this);
  vc_->setActiveZipPaneBlock([self] { if (self) self->toggleZipPaneShow(); });
  // Having this as the context object ends the connection with the controller, so the plain
  // capture is enough. Each call of awake would add one more connection, so call it once.
  connect(vc_, &QXZipArchiveViewController::selectedObjectsChanged, this, [this] {
    run([&] { model_.showUnzipSelectionBar(!vc_->selectedObjects().isEmpty()); });
  });
  emit layoutChanged();
}

// The value is passed on only where the effect has two directions; clearing the recent files,
// clearing the selection and updating the selection control ignore it.
void ArchiveWindowController::apply(WindowEffect effect, bool value) {
  switch (effect) {
    case WindowEffect::ClearRecentFiles: emit sidebarClearRecentFiles(); break;
    case WindowEffect::FilesPaneClearSelection: collaborators_->filesPaneClearSelection(); break;
    case WindowEffect::ChangeExpandedBarState: collaborators_->expandedBarChangeState(value); break;
    case WindowEffect::FilesPaneUpdateViewSelection: collaborators_->filesPaneUpdateViewSelectionControl(); break;
    case WindowEffect::ExpandedBarSelectedBackground: collaborators_->expandedBarShowSelectedBackground(value); break;
    case WindowEffect::ZipBarSelectedBackground:
      if (vc_) vc_->zipBarController()->showSelectedBackground(value);
      break;
    case WindowEffect::SetMaxiumFilePane:
      if (vc_) vc_->setMaxiumFilePane(value);
      break;
    case WindowEffect::UpdateActionPaneView:
      if (vc_) vc_->updateActionPaneView(value);
      break;
    case WindowEffect::SetShowSourcePane:
      if (vc_) vc_->setShowSourcePane(value);
      break;
    case WindowEffect::SetShowZipBar:
      if (vc_) vc_->setShowZipBar(value);
      break;
    case WindowEffect::SetShowActionPane:
      if (vc_) vc_->setShowActionPane(value);
      break;
    case WindowEffect::SetShowExpandedBar: collaborators_->filesPaneSetShowExpandedBar(value); break;
    case WindowEffect::MaximizeButtonState: {
      // The button shows what a press will do next, so true gives the minimise image.
      maxImage_ = value ? "files-minimize" : "files-maximize";
      collaborators_->sidebarSetMaximizeButton(maxImage_);
      const QString name = value ? "Minimize" : "Maximize";
      QPointer<ArchiveWindowController> self(this);
      WindowHost* c = collaborators_;
      // Drops a name still waiting, so quick presses leave only the last one. With changes at 0 s
      // and 0.4 s, one name is set, at 1.4 s.
      Clock::shared().cancel(maxNameTimer_);
      maxNameTimer_ = Clock::shared().performAfter(std::chrono::seconds(1), [self, c, name] {
        if (self) c->sidebarSetMaximizeButtonAccessibleName(name);
      });
      break;
    }
    case WindowEffect::UnzipBarExpandedMode:
      if (vc_) vc_->unzipSelectionBarController()->setIsExpandedMode(value);
      break;
  }
}

QString ArchiveWindowController::titleForCommand(WindowCommand command, const QString& currentTitle) const {
  return model_.titleForCommand(command, currentTitle);
}

// Without a view controller, monitoring, back and forward all count as false, and the model still
// decides.
bool ArchiveWindowController::isCommandEnabled(WindowCommand command, bool menu) const {
  return model_.isCommandEnabled(command, menu, vc_ && vc_->zipBarController()->isMonitoring(),
                                 vc_ && vc_->canGoBack(), vc_ && vc_->canGoForward());
}

}  // namespace quova

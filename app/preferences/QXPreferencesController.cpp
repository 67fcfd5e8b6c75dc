// Pages sit in one content widget at its origin; the window is fitted to the shown page by the
// difference between the page's size and the content's, its top edge kept (this desktop's scale
// factor is 1). Toolbar buttons take no focus, so a toolbar action clears the focus widget itself.
#include "preferences/QXPreferencesController.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QToolBar>

#include "preferences/GeneralPage.h"

namespace quova {

// Builds a window whose five pages share one content widget, with one checkable toolbar action per
// page and one page visible at a time. The Page value indexes both pages_ and actions_, so their
// orders must agree. Every page change goes through setView, which hides all pages, fits the
// window, then shows the chosen page and checks its action. Showing the window is a separate step
// that some entry points leave to their caller.
QXPreferencesController::QXPreferencesController(QWidget* parent) : QMainWindow(parent) {
  setObjectName("preferencesWindow");
  setWindowTitle("Preferences");
  toolbar_ = addToolBar("Preferences");
  toolbar_->setObjectName("toolbar");
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->toggleViewAction()->setVisible(false);
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setContextMenuPolicy(Qt::NoContextMenu);
  group_ = new QActionGroup(this);
  content_ = new QWidget(this);
  setCentralWidget(content_);

  general_ = new GeneralPage(content_);
  pages_[General] = general_;
  for (Page p : {FileTypes, CloudServices, Watermark, Filter}) {
    auto* placeholder = new QWidget(content_);
    placeholder->setFixedSize(540, 300);
    pages_[p] = placeholder;
  }
  connect(general_, &GeneralPage::checkForUpdateNow, this, &QXPreferencesController::checkForUpdateNowRequested);

  // Rows must stand in the order of the Page values, because the loop turns the row index straight
  // into a Page.
  const struct { const char* title; const char* icon; const char* name; } items[] = {
      {"General", "preferences-system", "generalItem"},
      {"File Types", "application-x-archive", "fileTypesItem"},
      {"Cloud Services", "folder-cloud", "cloudServiceItem"},
      {"Watermark", "insert-text", "watermarkSettingItem"},
      {"Filter", "view-filter", "filterSettingItem"},
  };
  for (int i = 0; i < 5; ++i) {
    QAction* a = toolbar_->addAction(QIcon::fromTheme(items[i].icon), items[i].title);
    a->setObjectName(items[i].name);
    a->setCheckable(true);
    group_->addAction(a);
    actions_[i] = a;
    connect(a, &QAction::triggered, this, [this, i] { toolbarItemPressed(Page(i)); });
  }
  for (QWidget* page : pages_) page->hide();
  // With the content already at the General page's size, the setView call below finds no
  // difference and leaves the window size set here alone.
  content_->resize(pages_[General]->size());
  resize(pages_[General]->width(), pages_[General]->height() + toolbar_->sizeHint().height());
  actions_[General]->setChecked(true);
  setView(General);
}

QXPreferencesController::~QXPreferencesController() = default;

// Reopens on General whichever page was shown last. The page's fields are refreshed before the
// window appears.
void QXPreferencesController::showWindow() {
  general_->updateFileLocationTextField();
  setView(General);
  general_->updateOcuSetting();
  general_->updateDuplicateReferenceSetting();
  show();
  raise();
  activateWindow();
  general_->observeOcuSettings();
}

void QXPreferencesController::showWatermarkSetting() {
  setView(Watermark);
  show();
  raise();
  activateWindow();
}

// Only switches the page: a hidden window stays hidden, so show it first. showWindow would go back
// to General if called afterwards.
void QXPreferencesController::showFilterSetting() { setView(Filter); }

void QXPreferencesController::toolbarItemPressed(Page page) {
  actions_[page]->setChecked(true);
  // The ancestor test leaves focus in other windows alone. Clearing comes before setView, so a
  // field gets its focus-out while its page is still visible.
  if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && isAncestorOf(focus)) focus->clearFocus();
  setView(page);
}

void QXPreferencesController::fitWindowTo(QWidget* page) {
  const QSize content = content_->size();
  const int dh = page->height() - content.height();
  const int dw = page->width() - content.width();
  // From a 540x300 content to a 540x420 page, dh is 120 and dw is 0, so the window gets 120
  // taller.
  if (dh == 0 && dw == 0) return;
  QRect frame = geometry();
  frame.setHeight(frame.height() + dh);  // the top edge stays; the window grows or shrinks downwards
  frame.setWidth(frame.width() + dw);
  setGeometry(frame);
  // The next switch measures from the content's size, so it must match the page now.
  content_->resize(page->size());
}

void QXPreferencesController::setView(Page page) {
  for (QWidget* p : pages_) p->hide();
  fitWindowTo(pages_[page]);
  pages_[page]->move(0, 0);
  pages_[page]->show();
  current_ = page;
  actions_[page]->setChecked(true);
}

}  // namespace quova

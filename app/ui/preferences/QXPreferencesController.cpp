// Pages sit in one content widget at its origin; the window is fitted to the shown page by the
// difference between the page's size and the content's, its top edge kept (this desktop's scale
// factor is 1) unless that would take it past its screen's edge. Toolbar buttons take no focus, so a
// toolbar action clears the focus widget itself. The first showing places the window itself, in the
// middle of its screen, as a window manager may put a window of this height partly below the screen.
#include "ui/preferences/QXPreferencesController.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QScreen>
#include <QToolBar>

#include "core/documents/PictureSteps.h"
#include "core/documents/QXFilterManageController.h"
#include "platform/ToolbarToggles.h"
#include "ui/preferences/CloudServicesPage.h"
#include "ui/preferences/FileTypesPage.h"
#include "ui/preferences/GeneralPage.h"
#include "ui/preferences/WatermarkPage.h"

namespace quova {
namespace {
// The window whose watermark the picture steps read (the last one made).
const QXPreferencesController* g_watermarkOwner = nullptr;
}  // namespace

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

  // The pages, in the order of their set-up at start: the file types' pop-ups, the watermark
  // settings (made on a fresh account), the filters.
  general_ = new GeneralPage(content_);
  fileTypes_ = new FileTypesPage(content_);
  cloud_ = new CloudServicesPage(content_);
  watermark_ = new WatermarkPage(content_);
  filter_ = new QXFilterManageController(content_);
  filter_->setObjectName("filterView");
  filter_->setFixedSize(600, 380);
  pages_ = {general_, fileTypes_, cloud_, watermark_, filter_};
  cloud_->loadUserDefaultAccountList();
  // A rebuild resizes the window only while its page is shown.
  connect(cloud_, &CloudServicesPage::pageSizeChanged, this, [this] {
    if (current_ == CloudServices) fitWindowTo(cloud_);
  });
  fileTypes_->setupAssociationsLists();
  watermark_->setupWatermarkDefaultSettings();
  PictureSteps steps = PictureSteps::current();
  steps.watermarkSettings = watermark_->reader();
  PictureSteps::set(std::move(steps));
  g_watermarkOwner = this;
  connect(general_, &GeneralPage::checkForUpdateNow, this, &QXPreferencesController::checkForUpdateNowRequested);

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
  triggerActionsOnToggle(toolbar_);
  for (QWidget* page : pages_) page->hide();
  content_->resize(pages_[General]->size());
  resize(pages_[General]->width(), pages_[General]->height() + toolbar_->sizeHint().height());
  actions_[General]->setChecked(true);
  setView(General);
}

QXPreferencesController::~QXPreferencesController() {
  if (g_watermarkOwner != this) return;
  g_watermarkOwner = nullptr;
  PictureSteps steps = PictureSteps::current();
  steps.watermarkSettings = nullptr;
  PictureSteps::set(std::move(steps));
}

void QXPreferencesController::showWindow() {
  general_->updateFileLocationTextField();
  setView(General);
  general_->updateOcuSetting();
  general_->updateDuplicateReferenceSetting();
  general_->updateUpdateCheckSettings();
  placeOnScreen();
  show();
  raise();
  activateWindow();
  general_->observeOcuSettings();
}

void QXPreferencesController::showWatermarkSetting() {
  setView(Watermark);
  placeOnScreen();
  show();
  raise();
  activateWindow();
}

void QXPreferencesController::showFilterSetting() { setView(Filter); }

void QXPreferencesController::toolbarItemPressed(Page page) {
  actions_[page]->setChecked(true);
  if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && isAncestorOf(focus)) focus->clearFocus();
  setView(page);
}

void QXPreferencesController::fitWindowTo(QWidget* page) {
  const QSize content = content_->size();
  const int dh = page->height() - content.height();
  const int dw = page->width() - content.width();
  if (dh == 0 && dw == 0) return;
  QRect frame = geometry();
  frame.setHeight(frame.height() + dh);  // the top edge stays; the window grows or shrinks downwards
  frame.setWidth(frame.width() + dw);
  setGeometry(frame);
  content_->resize(page->size());
  if (placed_) keepOnScreen();
}

void QXPreferencesController::placeOnScreen() {
  if (!placed_) {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    placed_ = true;
  }
  keepOnScreen();
}

void QXPreferencesController::keepOnScreen() {
  const QScreen* s = screen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  QRect frame = frameGeometry();
  if (frame.right() > area.right()) frame.moveRight(area.right());
  if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
  if (frame.left() < area.left()) frame.moveLeft(area.left());
  if (frame.top() < area.top()) frame.moveTop(area.top());
  if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
}

void QXPreferencesController::setView(Page page) {
  for (QWidget* p : pages_) p->hide();
  fitWindowTo(pages_[page]);
  pages_[page]->move(0, 0);
  pages_[page]->show();
  current_ = page;
  actions_[page]->setChecked(true);
  if (page == CloudServices) cloud_->updateCloudServicePage();
  if (page == Filter) filter_->checkFilter();
}

}  // namespace quova

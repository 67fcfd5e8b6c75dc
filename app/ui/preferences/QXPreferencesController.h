// The preferences window: a toolbar of five checkable page actions (General, File types, Cloud services,
// Watermark, Filter) over the pages, exactly one of them shown. A page switch resizes the window to the
// page, keeping its top edge. The window and all pages are made at start-up, so the file types, the
// watermark settings, the filters and the cloud records are ready before it is first shown. Each showing
// starts on General unless it is opened on the Watermark or Filter page. The whole window stays on its
// screen. Main thread only.
#pragma once

#include <QMainWindow>
#include <array>

class QAction;
class QActionGroup;
class QToolBar;

namespace quova {

class CloudServicesPage;
class FileTypesPage;
class GeneralPage;
class QXFilterManageController;
class WatermarkPage;

class QXPreferencesController : public QMainWindow {
  Q_OBJECT

 public:
  enum Page { General = 0, FileTypes, CloudServices, Watermark, Filter };

  explicit QXPreferencesController(QWidget* parent = nullptr);
  ~QXPreferencesController() override;

  // General, with the page's values refreshed; the menu's Preferences command.
  void showWindow();
  void showWatermarkSetting();
  // Selects the Filter page (the menu command shows the window first).
  void showFilterSetting();

  // A toolbar action: it takes the focus away from the page's field (so an edit in progress ends
  // while its page is still shown), then switches.
  void toolbarItemPressed(Page page);
  void setView(Page page);
  Page currentPage() const { return current_; }
  QWidget* pageView(Page page) const { return pages_[page]; }
  QAction* toolbarAction(Page page) const { return actions_[page]; }

  GeneralPage* general() const { return general_; }
  FileTypesPage* fileTypes() const { return fileTypes_; }
  CloudServicesPage* cloudServices() const { return cloud_; }
  WatermarkPage* watermark() const { return watermark_; }
  QXFilterManageController* filter() const { return filter_; }

 signals:
  // "Check for update now" on the General page.
  void checkForUpdateNowRequested();

 private:
  void fitWindowTo(QWidget* page);
  // The first showing centres the window on its screen; every showing and page keeps it within the
  // screen's available area (moved up or left where it would leave it).
  void placeOnScreen();
  void keepOnScreen();

  QToolBar* toolbar_;
  QActionGroup* group_;
  QWidget* content_;
  GeneralPage* general_;
  FileTypesPage* fileTypes_;
  CloudServicesPage* cloud_;
  WatermarkPage* watermark_;
  QXFilterManageController* filter_;
  std::array<QWidget*, 5> pages_{};
  std::array<QAction*, 5> actions_{};
  Page current_ = General;
  bool placed_ = false;
};

}  // namespace quova

// The sidebar of an archive window: its four groups (recent archives, places, volumes, clouds) and
// what its rows, menus and maximise button do. A place or a volume opens in the files pane; a cloud
// account shows there, or opens the sign-in; a recent archive opens in the window's archive pane, and
// a recent cloud archive is found again in its account's tree and downloaded anew, in passes: a pass
// that finds the account's tree not listed asks the files pane to list the archive's folder (or the user
// to sign in), and the files pane's "StartDownloadRecentCloudFile" or the sign-in's
// "RecnetCloudFileNeedLoginCloud" starts the next one. A pass remembers its archive (entry id, else
// URL) and finds its row again after the rows were rebuilt. Main thread only; the outline
// (widgets/QXSourceListOutlineView) shows it and turns clicks and menus into its calls.
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "core/sidebar/QXSourceListItem.h"
#include "core/sidebar/SidebarHost.h"
#include "platform/Prompter.h"

namespace quova {

class QXFileExpandedViewController;

class QXSourceListViewController : public QObject {
  Q_OBJECT
 public:
  // A menu entry: its title and what it carries (an account identifier, a cloud name, "R" + URL).
  struct MenuEntry {
    QString title;
    QString data;
    QString image;
  };
  struct RowRef {
    QString group;
    int row = -1;  // -1: the group's header
  };

  QXSourceListViewController(SidebarHost host, QXFileExpandedViewController* filesPane, QObject* parent = nullptr);
  ~QXSourceListViewController() override;

  SidebarHost& host() { return host_; }
  // Set-up: observes the notifications, fills the groups, restores the favourites, installs the
  // window-mode callbacks.
  void viewDidLoad();
  // Installs the callbacks again and, where the platform has a touch bar, the application's bar
  // ("QXNSApp.maintouchBar" with its "New Zip" button).
  void viewWillDisappear();
  void configureNSAppTouchBar();

  // The groups.
  QStringList topLevelItems() const;
  QList<QXSourceListItem> childrenForItem(const QString& group) const { return children_.value(group); }
  void loadRecentFiles();
  void loadPlacesSession();
  void loadSubgroupDevices();
  void loadSubgroupCloud();
  void clearRecentFiles();
  void loadFileWithURL(const QUrl& url);
  QString displayText(const QString& group, int row) const;
  double heightOfRow(const RowRef& ref) const;

  // The outline's rows: every group's header and then its rows, in order.
  int rowCount() const;
  RowRef rowAt(int index) const;
  int indexOf(const RowRef& ref) const;

  // The selection the outline shows (the view keeps it in step).
  std::optional<RowRef> selectedRow() const { return selected_; }
  void selectRow(const RowRef& ref);
  void deselectAll();

  // Clicks and menus.
  void clickOutlineAction();
  QList<MenuEntry> contextMenuFor(const RowRef& ref) const;
  void performMenuEntry(const MenuEntry& entry);
  QList<MenuEntry> addCloudEntries() const;
  void addCloud(const QString& cloudName);
  void logoutAction(const QString& keyEquivalent);
  void loadCloudWithAccountIdentifier(const QString& identifier, const QString& cloudName);
  void presentPanelToAddFilesFromCloud(const QString& cloudName, bool isAddCloud);
  void showSelectFavoritesPanel();
  void removeFavorites(const QString& keyEquivalent);
  void removeAllFavorites();
  static QString bookmarkKey(const QString& path);
  void toggleMaxMode();

  // Recent archives.
  void downloadCloudFileAfterLogin(int index);
  void presentRecentCloudArchive(const QXSourceListItem& row, int index);
  // Searches the listed part of the tree below item; the result is in recentCloudPicker().
  void searchPickerItem(const NodePtr& item, const QString& entryId, const QString& parentId);
  NodePtr recentCloudPicker() const { return recentCloudPicker_; }
  // The account roots the passes use, by "Linkora" or account identifier.
  NodePtr cloudRoot(const QString& key) const { return roots_.value(key).node; }

  // The window-mode callbacks the window installs.
  std::function<void()> sourceListModeBlock, expandedModeBlock, maxModeFromSourceListModeBlock;

  // The branded service (the registry's, else the factory's, kept in the registry).
  static CloudServicePtr sharedLinkoraService();

 signals:
  // The rows of these groups changed (all: every group).
  void groupsChanged(const QStringList& groups);
  void selectionCleared();
  // The "Add Cloud" pop-up, at the selected row's cell.
  void addCloudMenuRequested(const QList<quova::QXSourceListViewController::MenuEntry>& entries);

 private:
  struct Root {
    NodePtr node;
    CloudServicePtr service;
  };
  struct Pass {
    QString entryId;
    QUrl url;
  };
  void reload(const QStringList& groups) { emit groupsChanged(groups); }
  void ensureModeBlocks();
  void runExpandedMode();
  void alertOpenFailed(const QUrl& url);
  void openRecentRow(const QXSourceListItem& row, int index);
  int findPassRow() const;
  void showRoot(const Root& root);
  std::optional<Root> rootFor(const QXSourceListItem& row);
  void loginCloudAction(const CloudServicePtr& service);
  void alertSheet(const AlertRequest& alert, std::function<void(int)> done);
  bool hasRow(const QString& group, const QUrl& url) const;

  SidebarHost host_;
  QPointer<QXFileExpandedViewController> filesPane_;
  QMap<QString, QList<QXSourceListItem>> children_;
  std::optional<RowRef> selected_;
  NodePtr recentCloudPicker_;
  QMap<QString, Root> roots_;
  std::optional<Pass> pass_;
  std::vector<quint64> tokens_;
};

}  // namespace quova

Q_DECLARE_METATYPE(quova::QXSourceListViewController::MenuEntry)

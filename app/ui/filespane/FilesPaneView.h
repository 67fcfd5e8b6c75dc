// The files pane's widgets over its controller: the bar with its path bar and view-type buttons, the
// five views in a stack (icons, the list with expandable folders, the columns, the flow with its list,
// the flat list of every file), the wait indicator over them and the selection bar. Events become the
// controller's actions; the controller's signals switch the view and move the focus.
#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAbstractItemView;
class QButtonGroup;
class QColumnView;
class QListView;
class QMenu;
class QStackedWidget;
class QTreeView;

namespace quova {

class ExpandedBarView;
class QXExpandedPreviewOperation;
class FileSelectionBarView;
class QXFileExpandedViewController;
class NameEditor;
class WaitSpinner;

class FilesPaneView : public QWidget {
  Q_OBJECT
 public:
  explicit FilesPaneView(QXFileExpandedViewController* controller, QWidget* parent = nullptr);
  ~FilesPaneView() override;
  QXFileExpandedViewController* controller() const { return controller_; }
  // The view of a type (3: the list under the flow).
  QAbstractItemView* view(int viewType) const;
  QListView* flowView() const { return flow_; }
  ExpandedBarView* barView() const { return bar_; }
  FileSelectionBarView* selectionBarView() const { return selectionBar_; }
  WaitSpinner* waitIndicator() const { return spinner_; }
  QButtonGroup* viewSelectionControl() const { return viewButtons_; }
  // The row above the views (the bar and the view-type buttons), for a window that places it in a bar
  // of its own.
  QWidget* topBar() const { return top_; }
  // Get Info: one window per selected local node (the shown folder's with nothing selected), an open
  // one brought to the front.
  void showGetInfoWindow();
  QWidget* getInfoWindow(const QString& path) const;
  // Shows the selection in the preview window (a new toggle stops the previous preview first); with the
  // window open it closes it and shows it again half a second later for the selection then.
  void togglePreview();
  std::shared_ptr<class QXExpandedPreviewOperation> previewOperation() const { return preview_; }
  // The context menu for the current selection (the caller owns it); a right click shows it.
  QMenu* contextMenu();
  // Share links of the selected cloud items: one menu at the pointer per link ("Copy Link", "E-mail
  // Link…"); an account whose e-mail address is not verified gets an alert instead.
  void getShareableLinks();
  const QList<QPointer<QMenu>>& shareMenus() const { return shareMenus_; }
  // The in-place editor of the icon view's labels.
  NameEditor* iconNameEditor() const { return iconNameEditor_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showViewType(int type);
  void showContextMenu(QAbstractItemView* v, const QPoint& at);
  void showShareMenu(const QString& name, const QString& link);
  void rollBackColumnSelection();
  void selectColumns(const QList<int>& indexPath);
  QXFileExpandedViewController* controller_;
  QWidget* top_;
  ExpandedBarView* bar_;
  QButtonGroup* viewButtons_;
  QStackedWidget* stack_;
  QListView* icons_;
  QTreeView* list_;
  QColumnView* columns_;
  class QXExpandedBrowser* browser_;
  QWidget* flowPage_;
  QListView* flow_;
  QTreeView* flowList_;
  QTreeView* flat_;
  WaitSpinner* spinner_;
  FileSelectionBarView* selectionBar_;
  QHash<QByteArray, QPointer<QWidget>> getInfoWindows_;  // by the item's path
  QList<QPointer<QMenu>> shareMenus_;
  std::shared_ptr<QXExpandedPreviewOperation> preview_;
  NameEditor* iconNameEditor_;
  QPersistentModelIndex editedIcon_;
  // A press on the label of a selected icon starts the edit at once.
  bool beginIconRename(const QPoint& at);
};

}  // namespace quova

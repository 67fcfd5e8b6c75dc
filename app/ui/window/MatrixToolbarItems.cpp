// One table names each item's identifier, icon and menu; the tool button pops the menu at once. The
// cloud commands of the menus carry their action for the window's validation.
#include "ui/window/MatrixToolbarItems.h"

#include <QCoreApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "platform/ThemeIcons.h"
#include "ui/window/QXMatrixToolbarItem.h"

namespace quova {

namespace {

// Builds a toolbar item from a row of a static table: the caller's label picks the row, and the
// row's commands become the entries of a drop-down menu. Choosing an entry passes its action name
// and translated title to the caller's callback, so no command is carried out here. The menu is a
// child of the toolbar and is deleted with it.
struct ItemKind {
  const char* label;
  const char* title;
  const char* identifier;
  const char* objectName;
  const char* icon;
  QList<MatrixToolbarCommand> commands;
};

// Built on first use and shared by later calls. Titles are stored untranslated and looked up when
// an item is made, so the language in force at that moment decides.
const QList<ItemKind>& kinds() {
  static const QList<ItemKind> table{
      {"Add from", QT_TRANSLATE_NOOP("Toolbar", "Add from"), "kToolBarAddFromItem", "addFromItem", "list-add",
       {{QT_TRANSLATE_NOOP("Toolbar", "This Computer..."), "presentPanelToAddFiles:"},
        {QT_TRANSLATE_NOOP("Toolbar", "iCloud Drive..."), "presentPanelToAddFilesFromICloudDrive:"},
        {QT_TRANSLATE_NOOP("Toolbar", "Linkora..."), "addFilesFromLinkora:"},
        {QT_TRANSLATE_NOOP("Toolbar", "Dropbox..."), "addFilesFromDropbox:"},
        {QT_TRANSLATE_NOOP("Toolbar", "Google Drive..."), "addFilesFromGoogleDrive:"},
        {QT_TRANSLATE_NOOP("Toolbar", "OneDrive..."), "addFilesFromOneDrive:"}}},
      {"Unzip to", QT_TRANSLATE_NOOP("Toolbar", "Unzip to"), "kToolBarUnzipToItem", "unzipToItem", "folder-open",
       {{QT_TRANSLATE_NOOP("Toolbar", "This Computer..."), "presentPanelToExtractFiles:"},
        {QT_TRANSLATE_NOOP("Toolbar", "iCloud Drive..."), "presentPanelToExtractFilesToICloudDrive:"},
        {QT_TRANSLATE_NOOP("Toolbar", "Linkora..."), "extractFilesToLinkora:"},
        {QT_TRANSLATE_NOOP("Toolbar", "Dropbox..."), "extractFilesToDropbox:"},
        {QT_TRANSLATE_NOOP("Toolbar", "Google Drive..."), "extractFilesToGoogleDrive:"},
        {QT_TRANSLATE_NOOP("Toolbar", "OneDrive..."), "extractFilesToOneDrive:"}}},
      {"Email", QT_TRANSLATE_NOOP("Toolbar", "Email"), "kToolBarEmailItem", "emailItem", "mail-send",
       {{QT_TRANSLATE_NOOP("Toolbar", "Email as Attachment..."), "composeMailAndOrderFront:"},
        {QT_TRANSLATE_NOOP("Toolbar", "Email a Link..."), "composeMailAndInsertTheLink:"}}},
  };
  return table;
}

}  // namespace

QXMatrixToolbarItem* addMatrixToolbarItem(QToolBar* toolbar, const QString& label,
                                          std::function<void(const QString&, const QString&)> run) {
  for (const ItemKind& kind : kinds()) {
    // The match is against the untranslated label, so a translated title finds no row; the toolbar
    // then stays as it was and the caller gets null.
    if (label != QLatin1String(kind.label)) continue;
    auto* item = new QXMatrixToolbarItem(kind.label, QCoreApplication::translate("Toolbar", kind.title), toolbar);
    item->setObjectName(kind.objectName);
    item->setIcon(ThemeIcons::icon(kind.icon));
    item->setProperty("toolbarItemIdentifier", kind.identifier);
    auto* menu = new QMenu(toolbar);
    menu->setObjectName(QString(kind.objectName) + "Menu");
    for (const MatrixToolbarCommand& c : kind.commands) {
      const QString title = QCoreApplication::translate("Toolbar", c.title);
      const QString action = c.action;
      // The toolbar is the connection's context, so the lambda is dropped with it. Each action
      // keeps its own copy of run, which may be empty.
      QAction* a = menu->addAction(title, toolbar, [run, action, title] {
        if (run) run(action, title);
      });
      a->setData(action);
      // The cloud commands are validated as the window's menu items are (their account submenus among it).
      if (action.startsWith("addFilesFrom") || action.startsWith("extractFilesTo")) a->setProperty("qvAction", action);
    }
    item->setMenu(menu);
    toolbar->addAction(item);
    // The toolbar makes the button while adding the action, so the popup mode can't be set
    // earlier.
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(item)))
      button->setPopupMode(QToolButton::InstantPopup);
    return item;
  }
  return nullptr;
}

}  // namespace quova

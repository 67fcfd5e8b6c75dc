// Titles are the entries' file names without ".desktop"; the icons are the entries' own.
#include "program/controller/MenuAdditions.h"


#include <QCoreApplication>
#include <QFileInfo>

#include "base/shell/WorkspaceAdditions.h"
#include "platform/StringsTable.h"

namespace quova::MenuAdditions {
namespace {

// Just the trailing ".desktop" (8 characters) is cut, so other dots survive:
// "/usr/share/applications/org.kde.kate.desktop" gives "org.kde.kate", and a name without that
// suffix is shown whole.
QString title(const QString& path) {
  QString n = QFileInfo(path).fileName();
  if (n.endsWith(".desktop")) n.chop(8);
  return n;
}

// No slot is connected here. Whoever shows the menu has to read the path from the action's data
// and the command from "quovaAction" when an item is triggered.
void addApplication(QMenu* menu, const QString& path, const char* action) {
  QAction* a = menu->addAction(WorkspaceAdditions::smallIconForFile(path), title(path));
  a->setData(path);
  a->setProperty("quovaAction", QString::fromLatin1(action));
}

}  // namespace

QMenu* submenuForOpenWithFileExtension(const QString& extension, OpenWithTarget target, QWidget* parent) {
  auto* menu = new QMenu(StringsTable::localized("Open With"), parent);
  const char* action = target == OpenWithTarget::ArchivePane ? "openSelectionWith:" : "openSelectionInExpandedWith:";
  const QString def = WorkspaceAdditions::defaultApplicationForFileExtension(extension);
  if (!def.isEmpty()) addApplication(menu, def, action);
  // Starts true without a default application, so the menu never opens with a separator. With
  // default A, the list A, B, C gives A, separator, B, C, while the list A alone gives just A.
  bool separated = def.isEmpty();
  for (const QString& p : WorkspaceAdditions::applicationListForFileExtension(extension).value_or(QStringList())) {
    if (p == def) continue;
    if (!separated) {
      menu->addSeparator();
      separated = true;
    }
    addApplication(menu, p, action);
  }
  // The placeholder is disabled and carries neither data nor "quovaAction", so it can't be
  // mistaken for an application.
  if (menu->actions().isEmpty()) menu->addAction(StringsTable::localized("<None>"))->setEnabled(false);
  return menu;
}

QMenu* submenuForShareViaClipboard(QWidget* parent) {
  auto* menu = new QMenu(StringsTable::localized("Share via Clipboard"), parent);
  const struct { const char* title; const char* action; } items[] = {
      {"Using Linkora...", "composePasteboardAndInsertTheLinkUsingLinkora:"},
      {"Using Dropbox...", "composePasteboardAndInsertTheLinkUsingDropbox:"},
      {"Using Google Drive...", "composePasteboardAndInsertTheLinkUsingGoogleDrive:"},
      {"Using OneDrive...", "composePasteboardAndInsertTheLinkUsingOneDrive:"},
  };
  // Only the titles go through the strings table; the action names are identifiers and must stay
  // untranslated.
  for (const auto& i : items) {
    QAction* a = menu->addAction(StringsTable::localized(i.title));
    a->setProperty("quovaAction", QString::fromLatin1(i.action));
  }
  return menu;
}

}  // namespace quova::MenuAdditions

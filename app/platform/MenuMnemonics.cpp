// A menu is given its letters when it shows (after its aboutToShow handlers have validated and retitled
// it); a menu bar when it shows and whenever its titles change. Retitling an item sends the bar its own
// change event, which finds the letters already given: the filter does not enter itself. The letters
// given are worked out again from the plain titles each time, so an item shown again finds them free;
// an item whose key is Ctrl and a letter of its title asks for that letter first.
#include "platform/MenuMnemonics.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

#include "platform/MnemonicTitles.h"

namespace quova {
namespace {

// The title an item was last given here.
const char kGivenTitle[] = "quovaMnemonicTitle";

// A plain title whose item's key is Ctrl and a letter of the title, marked at that letter (at the start
// of a word if one starts with it): Quit's Ctrl+Q makes "&Quit".
QString withShortcutLetter(const QString& plain, const QKeySequence& shortcut) {
  if (shortcut.count() != 1 || shortcut[0].keyboardModifiers() != Qt::ControlModifier) return plain;
  const Qt::Key key = shortcut[0].key();
  if (key < Qt::Key_A || key > Qt::Key_Z) return plain;
  const QChar letter = QChar(u'a' + (key - Qt::Key_A));
  qsizetype at = -1;
  for (qsizetype i = 0; i < plain.size(); ++i) {
    if (plain[i].toLower() != letter) continue;
    if (i == 0 || plain[i - 1].isSpace()) {
      at = i;
      break;
    }
    if (at < 0) at = i;
  }
  if (at < 0) return plain;
  const QString escaped = MnemonicTitles::escaped(plain.left(at));
  return escaped + '&' + MnemonicTitles::escaped(plain.mid(at));
}

}  // namespace

void MenuMnemonics::install() {
  static MenuMnemonics* filter = nullptr;
  if (filter != nullptr || qApp == nullptr) return;
  filter = new MenuMnemonics(qApp);
  qApp->installEventFilter(filter);
}

void MenuMnemonics::apply(QWidget* menuOrBar) {
  static bool applying = false;
  if (menuOrBar == nullptr || applying) return;
  applying = true;
  QList<QAction*> items;
  QStringList titles;
  for (QAction* a : menuOrBar->actions()) {
    if (a->isSeparator() || !a->isVisible() || a->text().isEmpty()) continue;
    items << a;
    // A letter given here before is given again with the items shown now; one the code gave stays.
    const QVariant last = a->property(kGivenTitle);
    const bool given = last.isValid() ? a->text() == last.toString() : MnemonicTitles::mnemonic(a->text()).isNull();
    titles << (given ? withShortcutLetter(MnemonicTitles::plain(a->text()), a->shortcut()) : a->text());
  }
  const QStringList marked = MnemonicTitles::assign(titles);
  for (qsizetype i = 0; i < items.size(); ++i) {
    items[i]->setProperty(kGivenTitle, marked[i]);
    if (items[i]->text() != marked[i]) items[i]->setText(marked[i]);
  }
  applying = false;
}

bool MenuMnemonics::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Show || type == QEvent::ActionAdded || type == QEvent::ActionChanged) {
    if (auto* bar = qobject_cast<QMenuBar*>(watched)) apply(bar);
    else if (auto* menu = qobject_cast<QMenu*>(watched); menu && type == QEvent::Show) apply(menu);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quova

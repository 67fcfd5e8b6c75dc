// The bars are plain item models; nothing shows them on this platform.
#include "platform/TouchBar.h"

namespace quova {

namespace {
// Keeps each button twice: as a model row holding title and identifier, and as an action in a hash
// by identifier. Listing reads the rows, pressing reads only the hash.
bool g_available = false;
std::unique_ptr<TouchBar>& appBar() {
  // The holder is never freed, so no static destructor deletes an installed bar at exit.
  static auto* bar = new std::unique_ptr<TouchBar>();
  return *bar;
}
}  // namespace

TouchBar::TouchBar(const QString& customizationIdentifier, QObject* parent)
    : QStandardItemModel(parent), customizationIdentifier_(customizationIdentifier) {}

QStringList TouchBar::defaultItemIdentifiers() const {
  QStringList out;
  for (int r = 0; r < rowCount(); ++r) out << item(r)->data(kIdentifierRole).toString();
  return out;
}

void TouchBar::addButton(const QString& identifier, const QString& title, std::function<void()> press) {
  auto* row = new QStandardItem(title);
  row->setData(identifier, kIdentifierRole);
  row->setEditable(false);
  appendRow(row);
  // A repeated identifier adds a second row but replaces the earlier action.
  presses_.insert(identifier, std::move(press));
}

bool TouchBar::press(const QString& identifier) {
  const auto it = presses_.constFind(identifier);
  // A button added with an empty function also answers false.
  if (it == presses_.constEnd() || !*it) return false;
  (*it)();
  return true;
}

bool TouchBar::available() { return g_available; }
void TouchBar::setAvailableForTests(bool available) { g_available = available; }
TouchBar* TouchBar::applicationBar() { return appBar().get(); }
// Replacing the bar deletes the former one, so pointers from applicationBar() end here.
void TouchBar::setApplicationBar(std::unique_ptr<TouchBar> bar) { appBar() = std::move(bar); }

}  // namespace quova

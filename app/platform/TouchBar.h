// The touch bar of the framework the application was written against. This platform shows none:
// available() answers false, unless a test installs the fake, which answers true. A bar is an item model
// of its items (one row each: the item's identifier and its button's title) that its owner fills and
// that a test presses; the application's own bar is the one installed last.
#pragma once

#include <QStandardItemModel>
#include <functional>
#include <memory>

namespace quova {

class TouchBar final : public QStandardItemModel {
 public:
  static constexpr int kIdentifierRole = Qt::UserRole + 1;
  explicit TouchBar(const QString& customizationIdentifier, QObject* parent = nullptr);

  QString customizationIdentifier() const { return customizationIdentifier_; }
  QStringList defaultItemIdentifiers() const;
  // A button item: its identifier, its title and what a press does.
  void addButton(const QString& identifier, const QString& title, std::function<void()> press);
  // Presses the item of that identifier; false when there is none.
  bool press(const QString& identifier);

  // Whether the platform shows touch bars (the fake says yes).
  static bool available();
  static void setAvailableForTests(bool available);
  // The application's bar (none until one is installed).
  static TouchBar* applicationBar();
  static void setApplicationBar(std::unique_ptr<TouchBar> bar);

 private:
  QString customizationIdentifier_;
  QHash<QString, std::function<void()>> presses_;
};

}  // namespace quova

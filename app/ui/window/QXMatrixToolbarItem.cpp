// The rule itself lives with the window's logic (MatrixToolbarRules).
#include "ui/window/QXMatrixToolbarItem.h"

#include "core/window/MatrixToolbarRules.h"

namespace quova {

QXMatrixToolbarItem::QXMatrixToolbarItem(const QString& label, const QString& title, QObject* parent)
    : QAction(title, parent), label_(label) {}

void QXMatrixToolbarItem::validate(const QXZipArchiveViewController& controller) {
  if (const auto enabled = matrixToolbarItemEnabled(label_, matrixToolbarFacts(controller))) setEnabled(*enabled);
}

}  // namespace quova

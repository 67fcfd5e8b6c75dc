// A titled list of the batch's paths.
#include "controller/StandInDropWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace quova {

// Shows a count label above a list with one row per path, and keeps its own copy of the batch so
// files() can answer with it later.
StandInDropWindow::StandInDropWindow(const QStringList& files, QWidget* parent) : QWidget(parent), files_(files) {
  setObjectName("dropWindow");
  // Closing deletes the window, so create it with new and do not use the pointer afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Quova");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(files.size() == 1 ? QStringLiteral("1 item dropped")
                                                 : QString("%1 items dropped").arg(files.size())));
  auto* list = new QListWidget;
  list->setObjectName("droppedFiles");
  list->addItems(files);
  layout->addWidget(list);
  resize(480, 360);
}

}  // namespace quova

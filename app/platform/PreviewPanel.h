// The preview window that stands in for the desktop framework's shared preview panel: one window for
// the application showing a list of files, one at a time (an image scaled to fit, a PDF's first page,
// the start of a text file, else the file's icon with its name, size, type and date), with the
// previous and next buttons and the arrow keys stepping through them. The callers need no widgets:
// the window is reached through these functions, on the main thread.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace quova::PreviewPanel {

struct Item {
  QString path;   // the file shown
  QString title;  // the name shown above it
};

// Whether the shared window has been made.
bool sharedPreviewPanelExists();
bool isVisible();
// Shows the items (the first one) and brings the window to the front.
void showItems(const QList<Item>& items);
void orderOut();
// What the window shows now: the title, and the kind of view ("image", "text", "facts"); empty when hidden.
QString currentTitle();
QString currentKind();
int currentIndex();
void showIndex(int index);
// Runs when the window is hidden, by the user or by orderOut (the owner stops the preview work).
void setClosedHandler(std::function<void()> handler);
// The window itself (null until made), for screens in tests.
QWidget* window();

}  // namespace quova::PreviewPanel

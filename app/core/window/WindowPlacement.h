// Where an archive window's frame goes when it opens: the frame the window manager gave the window that
// closed last, one cascade step down and right for each other archive window open, and kept on the
// screen that holds it. A cascade that would leave the screen starts again at its top-left corner.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace quova::WindowPlacement {

inline constexpr QPoint kCascadeStep(22, 22);
// The size a first archive window opens at (no frame saved; made no larger than the screen's available
// area): the files pane (or the sidebar), an archive pane whose header shows a long name in full, the
// action pane, and ten rows of the list below the toolbar, the zip bar and the selection bar.
inline constexpr QSize kFirstWindowSize(1280, 700);

// `saved`: the frame saved at the last close (invalid: none, the window is centred at `fallbackSize`);
// `windowCount`: the archive windows open with this one; `screens`: each screen's available area, the
// primary one first. The frame answered lies on one screen whenever it fits there, else starts at its
// top-left corner.
QRect placeFrame(const QRect& saved, int windowCount, const QList<QRect>& screens, const QSize& fallbackSize);

// The screen (of `screens`) that holds most of the frame; the first when none does.
QRect screenOf(const QRect& frame, const QList<QRect>& screens);

}  // namespace quova::WindowPlacement

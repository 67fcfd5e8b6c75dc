// Where a window's frame goes: the saved frame as it was, kept on its screen, and the cascade of
// further windows, starting again at the screen's corner where it would leave the screen.
#include <gtest/gtest.h>

#include <ostream>

#include "core/window/WindowPlacement.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
QT_END_NAMESPACE

using quova::WindowPlacement::placeFrame;

namespace {

struct PlacementCase {
  const char* name;
  QRect saved;
  int windows;
  QRect expected;
};

TEST(WindowPlacement, FramesStayWhereTheyWereAndOnTheirScreen) {
  const QList<QRect> screens{QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1000)};
  const QSize fallback(1000, 600);
  const PlacementCase cases[] = {
      {"saved, alone", QRect(200, 180, 1000, 600), 1, QRect(200, 180, 1000, 600)},
      {"saved, the third window", QRect(200, 180, 1000, 600), 3, QRect(244, 224, 1000, 600)},
      {"nothing saved: centred", QRect(), 1, QRect(460, 225, 1000, 600)},
      {"above the screen", QRect(200, -300, 1000, 600), 1, QRect(200, 0, 1000, 600)},
      {"below the screen", QRect(200, 900, 1000, 600), 1, QRect(200, 450, 1000, 600)},
      {"on the second screen", QRect(2100, 100, 800, 600), 2, QRect(2122, 122, 800, 600)},
      {"off the second screen's right", QRect(2900, 100, 800, 600), 1, QRect(2400, 100, 800, 600)},
      {"the cascade reaches the bottom", QRect(200, 430, 1000, 600), 3, QRect(22, 22, 1000, 600)},
      {"larger than the screen: its corner", QRect(50, 50, 2500, 1200), 1, QRect(0, 0, 2500, 1200)},
      {"on no screen: the primary one", QRect(-5000, 100, 1000, 600), 1, QRect(0, 100, 1000, 600)},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placeFrame(c.saved, c.windows, screens, fallback), c.expected);
  }
}

// The first window (nothing saved) opens at its size, centred in the screen's available area.
TEST(WindowPlacement, TheFirstWindowIsCentredInTheScreensAvailableArea) {
  const QSize first = quova::WindowPlacement::kFirstWindowSize;
  const struct {
    const char* name;
    QRect screen;
    QRect expected;
  } cases[] = {
      {"room for it: centred", QRect(0, 0, 1920, 1050), QRect(QPoint(320, 175), first)},
      {"a laptop's screen less its panel", QRect(0, 32, 1366, 736), QRect(43, 50, 1280, 700)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placeFrame(QRect(), 1, {c.screen}, first), c.expected);
  }
}

TEST(WindowPlacement, AHundredCascadedWindowsAllStayOnTheScreen) {
  const QRect screen(0, 0, 1920, 1050);
  for (int n = 1; n <= 100; ++n) {
    const QRect f = placeFrame(QRect(300, 200, 1000, 600), n, {screen}, QSize(1000, 600));
    EXPECT_TRUE(screen.contains(f)) << n;
  }
}

}  // namespace

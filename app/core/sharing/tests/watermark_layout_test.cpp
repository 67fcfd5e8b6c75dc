// The watermark geometry with a measurer that gives fixed sizes: the origins of the documented cases,
// the width limits per direction and place, the 0.5-point shrink steps and the out-of-range values.
#include <gtest/gtest.h>

#include <cmath>

#include "core/sharing/WatermarkLayout.h"

using quova::WatermarkLayout;

namespace {

// Checks the watermark geometry without fonts by passing in a measurer, here one that gives the
// same size for whatever point size is asked. One group of tests feeds surface and text sizes to
// origin and compares the starting point; the other lets fit call a measurer until the text is
// narrow enough. Placements count from 0 at the top left to 8 at the bottom right, and y grows
// upwards.
WatermarkLayout::Measure fixed(QSizeF size) {
  return [size](double, bool) { return size; };
}

TEST(WatermarkLayout, OriginsOfTheDocumentedCases) {
  const struct {
    QSizeF surface;
    QSizeF text;
    int placement, direction;
    QPointF expected;
  } cases[] = {
      {{1000, 600}, {300, 40}, 0, 0, {20, 540}},
      {{1000, 600}, {300, 40}, 4, 0, {350, 280}},
      {{1000, 600}, {300, 40}, 8, 0, {680, 20}},
      {{1000, 600}, {300, 40}, 4, 1, {480, 450}},
      {{1000, 600}, {300, 40}, 4, 2, {408.08, 179.79}},
      {{1000, 600}, {300, 40}, 6, 2, {28.28, 0}},
      {{1000, 600}, {300, 40}, 0, 3, {0, 571.72}},
      {{612, 792}, {200, 30}, 4, 0, {206, 381}},
      {{800, 600}, {150, 25}, 8, 0, {630, 20}},
      // Out of range: the lower-left corner.
      {{800, 600}, {150, 25}, 9, 0, {0, 0}},
      {{800, 600}, {150, 25}, 4, 4, {0, 0}},
  };
  // For placement 0 a margin of 20 gives x = 20 and y = 600 - 40 - 20 = 540. For the centred
  // rising text, half its length and half its height are taken along the diagonal from (500, 300):
  // x = 500 - 106.07 + 14.14 and y = 300 - 106.07 - 14.14.
  for (const auto& c : cases) {
    const QPointF o = WatermarkLayout::origin(c.surface, c.text, c.placement, c.direction);
    EXPECT_NEAR(o.x(), c.expected.x(), 0.01) << c.placement << "/" << c.direction;
    EXPECT_NEAR(o.y(), c.expected.y(), 0.01) << c.placement << "/" << c.direction;
  }
}

TEST(WatermarkLayout, DiagonalStartsArePulledBackByTheExcess) {
  // S = 600, D = 848.53, D/3 = 282.84: a text 300 wide is 17.16 too long.
  const QSizeF s(1000, 600), t(300, 40);
  const double k = std::sqrt(2.0) / 2, e = 300 - std::sqrt(2.0) * 600 / 3;
  EXPECT_NEAR(e, 17.16, 0.01);
  const QPointF rising5 = WatermarkLayout::origin(s, t, 5, 2);
  // The start would be 200 in from the right edge, a third of the shorter side. Moving back by
  // 17.16 along the diagonal takes 12.13 off, so x is about 787.87.
  EXPECT_NEAR(rising5.x(), 1000 - 200 - k * e, 1e-9);
  EXPECT_NEAR(rising5.y(), 200 - k * (e + 40), 1e-9);
  const QPointF falling8 = WatermarkLayout::origin(s, t, 8, 3);
  EXPECT_NEAR(falling8.x(), 1000 - 200 - k * (e + 40), 1e-9);
  EXPECT_NEAR(falling8.y(), 200 + k * e, 1e-9);
}

TEST(WatermarkLayout, SquareCellCentres) {
  // A text of no size sits on the cell centres when rising from the corners and the middle.
  const double side = 600;
  const QPointF topLeft = WatermarkLayout::origin({side, side}, {0, 0}, 0, 2);
  const QPointF centre = WatermarkLayout::origin({side, side}, {0, 0}, 4, 2);
  const QPointF bottomRight = WatermarkLayout::origin({side, side}, {0, 0}, 8, 2);
  // The square is split into nine cells of 200, so the top left centre is at (100, 500) with y
  // upwards.
  EXPECT_DOUBLE_EQ(topLeft.x(), side / 6);
  EXPECT_DOUBLE_EQ(topLeft.y(), 5 * side / 6);
  EXPECT_DOUBLE_EQ(centre.x(), side / 2);
  EXPECT_DOUBLE_EQ(bottomRight.x(), 5 * side / 6);
  EXPECT_DOUBLE_EQ(bottomRight.y(), side / 6);
}

TEST(WatermarkLayout, AnglesAndDiagonal) {
  EXPECT_FLOAT_EQ(WatermarkLayout::angle(0), 0.f);
  // Angles are in radians and turn anticlockwise: a quarter turn down is 3/2 pi, rising is pi/4
  // and falling is 7/4 pi. An unknown direction gives 0.
  EXPECT_FLOAT_EQ(WatermarkLayout::angle(1), 4.712389f);
  EXPECT_FLOAT_EQ(WatermarkLayout::angle(2), 0.7853982f);
  EXPECT_FLOAT_EQ(WatermarkLayout::angle(3), 5.497787f);
  EXPECT_FLOAT_EQ(WatermarkLayout::angle(4), 0.f);
  EXPECT_NEAR(WatermarkLayout::maxDiagonal({1000, 600}), 848.53, 0.01);
}

TEST(WatermarkLayout, ATextThatFitsKeepsTheCallersFont) {
  const WatermarkLayout::Fit f = WatermarkLayout::fit({1000, 600}, 0, 0, 25, fixed({300, 40}));
  EXPECT_FALSE(f.shrunk);
  EXPECT_EQ(f.pointSize, 25);
  EXPECT_EQ(f.text, QSizeF(300, 40));
}

TEST(WatermarkLayout, ShrinksInHalfPointStepsUntilTheWidthFits) {
  // Width proportional to the size: 1200 at 25 points on a surface 500 wide (limit 460).
  std::vector<std::pair<double, bool>> asked;
  // The flag is true only for the first question, about the caller's own font; later questions
  // concern a shrunk one.
  const auto measure = [&](double size, bool own) {
    asked.emplace_back(size, own);
    return QSizeF(size * 48, size * 1.2);
  };
  const WatermarkLayout::Fit f = WatermarkLayout::fit({500, 400}, 4, 0, 25, measure);
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[0], std::make_pair(25.0, true));
  EXPECT_EQ(asked[1], std::make_pair(24.5, false));
  EXPECT_EQ(asked[2], std::make_pair(24.0, false));
  EXPECT_TRUE(f.shrunk);
  EXPECT_LE(f.text.width(), 460);
  // The next larger step must be too wide, which proves that shrinking stopped at the first fit:
  // 10 points give 480, 9.5 give 456.
  EXPECT_GT((f.pointSize + 0.5) * 48, 460);
}

TEST(WatermarkLayout, AOnePointFontShrinksOnceToHalfAPoint) {
  int calls = 0;
  const auto measure = [&](double, bool) {
    ++calls;
    return QSizeF(10000, 10);
  };
  const WatermarkLayout::Fit f = WatermarkLayout::fit({500, 400}, 0, 0, 1.0, measure);
  // The text is still far too wide at half a point, but the search ends there, so the size cannot
  // reach zero and the loop cannot run on.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(f.pointSize, 0.5);
}

TEST(WatermarkLayout, DiagonalLimitsDependOnThePlace) {
  // D = 848.53 on 1000 x 600; h = 40. A width just under each limit fits, just over it shrinks.
  const double d = std::sqrt(2.0) * 600;
  // Diagonal limits lose the text height of 40. The straight ones lose two margins of 20, which
  // happens to be the same number: 1000 - 40 = 960 across and 600 - 40 = 560 upright.
  const struct {
    int placement, direction;
    double limit;
  } cases[] = {
      {0, 2, d / 3 - 40}, {8, 2, d / 3 - 40}, {4, 2, d - 40},     {2, 2, d - 40},     {1, 2, 2 * d / 3 - 40},
      {0, 3, d - 40},     {2, 3, d / 3 - 40}, {6, 3, d / 3 - 40}, {5, 3, 2 * d / 3 - 40}, {0, 0, 960},
      {0, 1, 560},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(WatermarkLayout::fit({1000, 600}, c.placement, c.direction, 25, fixed({c.limit - 0.01, 40})).shrunk)
        << c.placement << "/" << c.direction;
    EXPECT_TRUE(WatermarkLayout::fit({1000, 600}, c.placement, c.direction, 25, fixed({c.limit + 0.01, 40})).shrunk)
        << c.placement << "/" << c.direction;
  }
}

}  // namespace

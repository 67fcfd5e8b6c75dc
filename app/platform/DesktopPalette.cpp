// The dark palette is a neutral one in the GTK desktops' dark colours; kdeglobals' roles are laid over
// it (or over the current palette for a light KDE scheme), and the 3D shades come from the button and
// window colours as QPalette makes them.
#include "platform/DesktopPalette.h"

#include <QApplication>
#include <QColor>

namespace quova::DesktopPalette {
namespace {

// Decides whether the application's palette must give way to another one, and builds that one.
// toFollow makes the choice without touching the application, and follow feeds it the desktop's
// scheme and the application's palette and applies what comes back. The test looks at the window
// colour alone, so a palette with the right window colour counts as following the scheme whatever
// its other roles hold. Both builders first let QPalette derive the 3D shades from a button and a
// window colour, then set the remaining roles over that.
bool isDark(const QPalette& p) { return p.color(QPalette::Window).lightness() < 128; }

QPalette neutralDark() {
  QPalette p(QColor("#353535"), QColor("#2d2d2d"));
  const std::pair<QPalette::ColorRole, const char*> roles[] = {
      {QPalette::WindowText, "#eeeeec"},    {QPalette::Base, "#1e1e1e"},          {QPalette::AlternateBase, "#2a2a2a"},
      {QPalette::Text, "#eeeeec"},          {QPalette::ButtonText, "#eeeeec"},    {QPalette::BrightText, "#ffffff"},
      {QPalette::Highlight, "#3584e4"},     {QPalette::HighlightedText, "#ffffff"}, {QPalette::ToolTipBase, "#353535"},
      {QPalette::ToolTipText, "#eeeeec"},   {QPalette::Link, "#62a0ea"},          {QPalette::LinkVisited, "#c061cb"},
      {QPalette::PlaceholderText, "#9a9996"}};
  // setColor without a group writes the active, inactive and disabled groups alike, so the
  // disabled greys below must come after this loop or they would be overwritten.
  for (const auto& [role, colour] : roles) p.setColor(role, QColor(colour));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor("#7c7c7c"));
  return p;
}

QPalette withKdeColours(QPalette p, const QHash<QString, QString>& colours) {
  const auto colour = [&colours](const char* key) { return QColor(colours.value(key)); };
  const QColor window = colour("Window/BackgroundNormal");
  // A scheme without a button colour shades its buttons from the window colour.
  const QColor button = colours.contains("Button/BackgroundNormal") ? colour("Button/BackgroundNormal") : window;
  // The 3D shades follow the button and the window, as QPalette makes them from the two.
  const QPalette shades(button, window);
  // Only the button, shade and window roles are taken from the derived palette. Its text, base and
  // highlight colours are computed ones and would displace those of the palette passed in.
  for (QPalette::ColorRole role : {QPalette::Button, QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark,
                                   QPalette::Shadow, QPalette::Window})
    p.setColor(role, shades.color(role));
  const std::pair<QPalette::ColorRole, const char*> roles[] = {
      {QPalette::WindowText, "Window/ForegroundNormal"},   {QPalette::Base, "View/BackgroundNormal"},
      {QPalette::AlternateBase, "View/BackgroundAlternate"}, {QPalette::Text, "View/ForegroundNormal"},
      {QPalette::ButtonText, "Button/ForegroundNormal"},   {QPalette::Highlight, "Selection/BackgroundNormal"},
      {QPalette::HighlightedText, "Selection/ForegroundNormal"}, {QPalette::ToolTipBase, "Window/BackgroundNormal"},
      {QPalette::ToolTipText, "Window/ForegroundNormal"}};
  // A missing key would read as an invalid colour, so its role keeps what the palette passed in
  // had.
  for (const auto& [role, key] : roles)
    if (colours.contains(key)) p.setColor(role, colour(key));
  if (colours.contains("Window/ForegroundInactive"))
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      p.setColor(QPalette::Disabled, role, colour("Window/ForegroundInactive"));
  return p;
}

}  // namespace

std::optional<QPalette> toFollow(const DesktopColourScheme& scheme, const QPalette& current) {
  using Scheme = DesktopColourScheme::Scheme;
  if (scheme.scheme == Scheme::Unknown) return std::nullopt;
  // Given colours settle the matter before the light or dark test, so a light scheme can also
  // replace a light palette of another window colour.
  if (!scheme.colours.isEmpty()) {
    const QColor window(scheme.colours.value("Window/BackgroundNormal"));
    if (current.color(QPalette::Window) == window) return std::nullopt;
    // Links and placeholder text have no key in the list above. Starting from the neutral dark
    // palette keeps them readable on a dark window, while a light scheme keeps the current ones.
    return withKdeColours(scheme.scheme == Scheme::Dark ? neutralDark() : current, scheme.colours);
  }
  // The neutral palette's window #353535 has a lightness of 53, under the limit of 128, so once
  // applied it is not asked for again.
  if (scheme.scheme == Scheme::Dark && !isDark(current)) return neutralDark();
  return std::nullopt;
}

void follow() {
  if (const auto palette = toFollow(DesktopColourScheme::current(), QApplication::palette()))
    QApplication::setPalette(*palette);
}

}  // namespace quova::DesktopPalette

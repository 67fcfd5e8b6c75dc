// Text helpers of the windows: a string shortened in its middle to fit a width, typed text trimmed of
// blanks and tabs (not newlines), texts with a link over all or part of them, and tool tips that show a
// name as the characters it is.
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QString>

namespace quova {

struct AttributedText {
  QString text;
  qsizetype linkStart = 0;
  qsizetype linkLength = 0;  // 0: no link
  QString link;
  bool underline = false;
  QColor color;  // invalid: the view's own colour

  // Rich text for a label: the linked part as an anchor, everything escaped.
  QString toHtml() const;
};

namespace TextUtilities {

// Replaces the three characters from (length / 2 - 1) with "…" while the text is wider than `width`;
// stops once fewer than three characters are left.
QString middleTruncate(const QString& text, int width, const QFontMetrics& metrics);
// Without leading and trailing blanks and tabs; newlines stay.
QString trimmedString(const QString& text);

// The whole text linked to the URL, light grey and underlined.
AttributedText hyperlinkFromString(const QString& text, const QString& url);
// `text` was made from `format` by replacing its one "%@": that part is linked and underlined.
AttributedText hyperlinkedAttributedStringForString(const QString& text, const QString& format, const QString& link);

// A tool tip (or an item's tool-tip role) showing the text as it stands: a tool tip takes any text that
// looks like markup for markup, so a name such as "<h1>big" is handed over escaped. Empty stays empty.
QString plainToolTip(const QString& text);

}  // namespace TextUtilities
}  // namespace quova

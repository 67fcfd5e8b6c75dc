// Text helpers of the windows: a string shortened in its middle to fit a width, typed text trimmed of
// blanks and tabs (not newlines), and texts with a link over all or part of them.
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

}  // namespace TextUtilities
}  // namespace quova

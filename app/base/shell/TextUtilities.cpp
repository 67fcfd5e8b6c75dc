// The linked range of a formatted text is where the placeholder stood, as long as what replaced it.
#include "base/shell/TextUtilities.h"

namespace quova {

QString AttributedText::toHtml() const {
  if (linkLength <= 0) return text.toHtmlEscaped();
  const QString style = QString("text-decoration:%1;%2")
                            .arg(underline ? "underline" : "none", color.isValid() ? "color:" + color.name() + ";" : "");
  return text.left(linkStart).toHtmlEscaped() + "<a href=\"" + link.toHtmlEscaped() + "\" style=\"" + style + "\">" +
         text.mid(linkStart, linkLength).toHtmlEscaped() + "</a>" + text.mid(linkStart + linkLength).toHtmlEscaped();
}

namespace TextUtilities {

QString middleTruncate(const QString& text, int width, const QFontMetrics& metrics) {
  QString s = text;
  while (metrics.horizontalAdvance(s) > width && s.size() >= 3) s.replace(s.size() / 2 - 1, 3, QChar(0x2026));
  return s;
}

QString trimmedString(const QString& text) {
  qsizetype b = 0, e = text.size();
  auto blank = [](QChar c) { return c == ' ' || c == '\t' || c == QChar(0x00A0); };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.mid(b, e - b);
}

AttributedText hyperlinkFromString(const QString& text, const QString& url) {
  return AttributedText{text, 0, text.size(), url, true, QColor(Qt::lightGray)};
}

AttributedText hyperlinkedAttributedStringForString(const QString& text, const QString& format, const QString& link) {
  AttributedText a{text, 0, 0, link, true, QColor()};
  const qsizetype at = format.indexOf("%@");
  if (at < 0) return a;
  const qsizetype length = text.size() - format.size() + 2;
  if (length <= 0 || at + length > text.size()) return a;
  a.linkStart = at;
  a.linkLength = length;
  return a;
}

QString plainToolTip(const QString& text) {
  if (text.isEmpty()) return {};
  return "<p style=\"white-space:pre\">" + text.toHtmlEscaped() + "</p>";
}

}  // namespace TextUtilities
}  // namespace quova

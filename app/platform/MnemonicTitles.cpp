// A title is read once into its plain text and the index of its marked letter; written back, every
// literal "&" doubles and the chosen letter gets its marker.
#include "platform/MnemonicTitles.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace quova::MnemonicTitles {
namespace {

struct Parsed {
  QString text;     // as it reads
  qsizetype marked = -1;  // index in text of the marked letter
};

Parsed parse(const QString& title) {
  Parsed p;
  for (qsizetype i = 0; i < title.size(); ++i) {
    if (title[i] != '&') {
      p.text += title[i];
      continue;
    }
    if (i + 1 < title.size() && title[i + 1] == '&') {
      p.text += '&';
      ++i;
    } else if (i + 1 < title.size() && p.marked < 0) {
      p.marked = p.text.size();
    }
  }
  return p;
}

QString write(const QString& text, qsizetype marked) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (i == marked) out += '&';
    out += text[i];
    if (text[i] == '&') out += '&';
  }
  return out;
}

bool canMark(QChar c) { return c.isLetterOrNumber(); }

bool startsWord(const QString& text, qsizetype i) {
  if (i == 0) return true;
  const QChar before = text[i - 1];
  return before.isSpace() || before == '(' || before == '-' || before == '/';
}

}  // namespace

QString plain(const QString& title) { return parse(title).text; }

QChar mnemonic(const QString& title) {
  const Parsed p = parse(title);
  return p.marked >= 0 ? p.text[p.marked].toLower() : QChar();
}

QString escaped(const QString& text) { return QString(text).replace('&', QStringLiteral("&&")); }

QStringList assign(const QStringList& titles) {
  QList<Parsed> parsed;
  for (const QString& t : titles) parsed << parse(t);
  const qsizetype n = parsed.size();
  QHash<QChar, qsizetype> owner;  // letter -> the title holding it
  QList<bool> fixed(n, false);
  // Marked letters first, in order, while they are free.
  for (qsizetype i = 0; i < n; ++i) {
    Parsed& p = parsed[i];
    if (p.marked < 0 || !canMark(p.text[p.marked]) || owner.contains(p.text[p.marked].toLower())) {
      p.marked = -1;
      continue;
    }
    owner.insert(p.text[p.marked].toLower(), i);
    fixed[i] = true;
  }
  // Each other title's letters in the order it prefers them: the starts of its words, then the rest.
  QList<QList<qsizetype>> candidates(n);
  for (qsizetype i = 0; i < n; ++i) {
    if (fixed[i]) continue;
    const QString& text = parsed[i].text;
    for (int pass = 0; pass < 2; ++pass)
      for (qsizetype j = 0; j < text.size(); ++j)
        if (canMark(text[j]) && startsWord(text, j) == (pass == 0)) candidates[i] << j;
  }
  // The first free letter each, in order; then a title left without one takes a letter another title
  // can give up for one of its own others (an augmenting path), so that as many titles as the letters
  // allow get one.
  for (qsizetype i = 0; i < n; ++i)
    for (qsizetype j : candidates[i])
      if (!owner.contains(parsed[i].text[j].toLower())) {
        parsed[i].marked = j;
        owner.insert(parsed[i].text[j].toLower(), i);
        break;
      }
  QSet<QChar> visited;
  const std::function<bool(qsizetype)> take = [&](qsizetype i) {
    for (qsizetype j : candidates[i]) {
      const QChar c = parsed[i].text[j].toLower();
      if (visited.contains(c)) continue;
      visited.insert(c);
      const auto held = owner.constFind(c);
      if (held == owner.constEnd() || (!fixed[*held] && take(*held))) {
        parsed[i].marked = j;
        owner.insert(c, i);
        return true;
      }
    }
    return false;
  };
  for (qsizetype i = 0; i < n; ++i)
    if (!fixed[i] && parsed[i].marked < 0 && !candidates[i].isEmpty()) {
      visited.clear();
      take(i);
    }
  QStringList out;
  for (qsizetype i = 0; i < n; ++i) out << (parsed[i].text.isEmpty() ? titles[i] : write(parsed[i].text, parsed[i].marked));
  return out;
}

}  // namespace quova::MnemonicTitles

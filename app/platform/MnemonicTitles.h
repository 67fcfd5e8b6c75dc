// Menu mnemonics as Linux desktops show them: one letter of a title marked by "&" (Alt+F opens
// "&File", F then picks "&Find"), "&&" standing for a literal "&". assign() gives each title of one
// menu a letter of its own: a title keeps its marked letter unless a title before it marks the same
// one; the others take the first free letter that starts one of their words, else any free letter or
// digit in them, and where that leaves one without, others give theirs up for another of their own
// so that as many titles as the letters allow have one. Empty titles (separators) are left as they
// are; a title whose every letter is taken keeps none.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace quova::MnemonicTitles {

// The title as it reads: the marker gone, "&&" as "&".
QString plain(const QString& title);
// The marked letter, lower-cased; a null QChar when there is none.
QChar mnemonic(const QString& title);
// Text from outside (a file name, a path) as a title that shows it as it is.
QString escaped(const QString& text);
// The titles, each with a letter of its own where one is free (see above).
QStringList assign(const QStringList& titles);

}  // namespace quova::MnemonicTitles

// The welcome page's text: the header, one entry a recent archive (at most four) and the footer of the
// folder "Welcome". Each entry template's five "%@" marks get, in order, the link, the icon suffix,
// the title, the extension and the description, every one HTML-escaped. Also the reading of its links.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quova::WelcomePage {

inline constexpr int kMaxEntries = 4;

// The title's width rule (the view supplies the font's); identity when not set.
using TitleFitter = std::function<QString(const QString& title)>;

// `recent` holds file paths, newest first.
QString htmlContent(const QStringList& recent, const TitleFitter& fit = {});
// Fills the "%@" marks of `format` in order with the escaped arguments.
QString fillTemplate(const QString& format, const QStringList& arguments);
QString linkForRecent(int index, const QString& path);
QString iconSuffix(const QString& path);
// Where the file came from, else "In Folder NAME", else empty.
QString descriptionForFile(const QString& path);

enum class Link { None, New, Email, Open, OpenFromCloud, Recent };
struct ParsedLink {
  Link kind = Link::None;
  int index = -1;
  QString name;
};
ParsedLink parse(const QString& url);

}  // namespace quova::WelcomePage

// Deletion errors are ignored: a file that cannot be removed simply stays among the copies.
#include "core/documents/QXFilterOperation.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <vector>

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipEntry.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {
// Deletes the files that a filter rejects, and builds the stored filter list and its titles.
// filterFiles splits the filter's patterns, then walks the paths recursively and tests each name
// by base and extension separately through Matcher. Whatever is really deleted is recorded in
// removed_, with the exclude pattern that caused it or an empty one. The include_ and exclude_
// lists are prepared once per run and shared by all levels of the walk.
bool isRealDirectory(const QString& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a folder counts as a file: the walk never
  // enters it, and at most the link itself is unlinked.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QStringList directEntries(const QString& folder) {
  QStringList out;
  // Hidden and system entries are listed too, so dot files and broken links are filtered like the
  // rest and a folder holding them is not taken for empty.
  for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    out << QDir(folder).filePath(name);
  return out;
}

// Lower-cased code unit by code unit, so lengths stay.
QString lowerUnits(QString text) {
  for (QChar& c : text) c = c.toLower();
  return text;
}

// The memoized recursion: s[i..] against p[j..].
class Matcher {
 public:
  // The member order matters: the sizes read s_ and p_, and memo_ is sized from both. A cell holds
  // -1 while unknown, then 0 or 1.
  Matcher(const QString& s, const QString& p)
      : s_(lowerUnits(s)), p_(lowerUnits(p)), n_(s_.size()), m_(p_.size()), memo_(size_t((n_ + 1) * (m_ + 1)), -1) {}
  bool run() { return match(0, 0); }

 private:
  bool match(qsizetype i, qsizetype j) {
    for (;;) {
      if (j == m_) return i == n_;
      // A star at the end accepts whatever is left, including nothing.
      if (j == m_ - 1 && p_[j] == '*') return true;
      if (p_[j] == '*') return star(i, j);
      if (j == m_ - 1 && p_[j] == '?' && i == n_) return false;
      if (p_[j] != '?' && (i == n_ || s_[i] != p_[j])) return false;
      ++j;
      if (i < n_) ++i;
    }
  }
  // The rest after the star against s[i..], then s[i+1..], ... while a name is left.
  bool star(qsizetype i, qsizetype j) {
    qsizetype t = i;
    std::vector<qsizetype> pending;
    bool result = false;
    for (;;) {
      int8_t& m = memo_[size_t(t * (m_ + 1) + j)];
      if (m >= 0) {
        result = m;
        break;
      }
      pending.push_back(t);
      if (match(t, j + 1)) {
        result = true;
        break;
      }
      if (t < n_) ++t;
      if (t == n_) {
        result = false;
        break;
      }
    }
    // Every start tried shares the final result, as the star could have swallowed the characters
    // up to the last one. For "abc" against "*c", starts 0 and 1 fail, start 2 matches, and all
    // three cells become 1. Without the memo, patterns with several stars would retry the same
    // pairs many times.
    for (qsizetype k : pending) memo_[size_t(k * (m_ + 1) + j)] = result;
    return result;
  }
  QString s_, p_;
  qsizetype n_, m_;
  std::vector<int8_t> memo_;
};

QString baseOf(const QString& name, const QString& ext) {
  return ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1);
}
}  // namespace

bool QXFilterOperation::marchString(const QString& string, const QString& pattern) {
  return Matcher(string, pattern).run();
}

bool QXFilterOperation::fileMatchesPattern(const QString& path, const QString& pattern) {
  const QString name = QFileInfo(path).fileName();
  const QString ext = extensionOfPath(name);
  const QString base = baseOf(name, ext);
  const QString patternExt = extensionOfPath(pattern);
  QString patternBase = pattern;
  patternBase.remove(patternExt.isEmpty() ? QString(".") : "." + patternExt);
  // Both halves must match, and an empty pattern extension matches only an empty extension.
  return marchString(base, patternBase) && marchString(ext, patternExt);
}

QStringList QXFilterOperation::clearFilters(QStringList patterns) {
  // The loop runs over a copy because patterns changes meanwhile. Split parts go to the end:
  // "*.jpg;*.png", "a" becomes "a", "*.jpg", "*.png". A repeated entry is split once, since
  // removeAll took out its twins.
  const QStringList snapshot = patterns;
  for (const QString& entry : snapshot) {
    if (!entry.contains(';') || !patterns.contains(entry)) continue;
    patterns.removeAll(entry);
    patterns << entry.split(';');
  }
  return patterns;
}

void QXFilterOperation::filterFiles(const QStringList& paths) {
  include_ = clearFilters(filter_.value("IncludeFilterList").toStringList());
  exclude_ = clearFilters(filter_.value("ExcludeFilterList").toStringList());
  removed_.clear();
  filterFiles(paths, false);
}

void QXFilterOperation::filterFiles(const QStringList& paths, bool inside) {
  const auto excluded = [&](const QString& path) -> std::optional<QString> {
    for (const QString& p : exclude_)
      if (fileMatchesPattern(path, p)) return p;
    return std::nullopt;
  };
  const auto remove = [&](const QString& path, const QString& pattern) {
    // Recorded only when the unlink succeeded, so removed_ lists no file that is still there.
    if (::unlink(QFile::encodeName(path).constData()) == 0) removed_.append({path, pattern});
  };
  for (const QString& path : paths) {
    if (isRealDirectory(path)) {
      filterFiles(directEntries(path), true);
      continue;
    }
    // Paths given directly by the caller are tested against the exclude patterns alone; the
    // include patterns apply to what lies inside folders.
    if (!inside) {
      if (const auto by = excluded(path)) remove(path, *by);
      continue;
    }
    bool accepted = include_.isEmpty();
    for (const QString& p : include_)
      if (p == "*.*" || fileMatchesPattern(path, p)) {
        accepted = true;
        break;
      }
    if (!accepted) remove(path, QString());
    else if (const auto by = excluded(path)) remove(path, *by);
  }
  // Runs after the contents were filtered, so nested folders empty from the deepest level up.
  // Folders given directly by the caller stay, and "*.*" among the includes keeps empty folders as
  // well. Removed folders are recorded with a trailing slash.
  if (inside && !include_.contains("*.*"))
    for (const QString& path : paths)
      if (isRealDirectory(path) && directEntries(path).isEmpty() &&
          ::rmdir(QFile::encodeName(path).constData()) == 0)
        removed_.append({path + "/", QString()});
}

// Including "*.jpg;*.png" and excluding "*.tmp" gives "+*.jpg,*.png; -*.tmp"; each chop drops the
// comma left by its loop. Index 0 is wrapped in the default filter's label.
QString QXFilterOperation::filterTitle(const QVariantMap& filter, int index) {
  QString title = "+";
  for (const QString& p : filter.value("IncludeFilterList").toStringList()) title += QString(p).replace(';', ',') + ',';
  title.chop(1);
  const QStringList exclude = filter.value("ExcludeFilterList").toStringList();
  if (!exclude.isEmpty()) {
    title += "; -";
    for (const QString& p : exclude) title += QString(p).replace(';', ',') + ',';
    title.chop(1);
  }
  return index == 0 ? localizedString("Default Filter (%@)").replace("%@", title) : title;
}

QVariantMap QXFilterOperation::defaultFilter() {
  return {{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{}}};
}

QVariantList QXFilterOperation::filterList() {
  QVariantList list = UserDefaults::standard().arrayForKey("Filter");
  // An empty or absent stored list is replaced by the default filter and stored at once, so
  // callers get at least one filter.
  if (list.isEmpty()) {
    list = {defaultFilter()};
    UserDefaults::standard().setObject("Filter", list);
  }
  return list;
}

}  // namespace quova

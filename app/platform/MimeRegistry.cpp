// The identifier table and our own extension entries. QMimeDatabase is safe to use from any thread.
#include "platform/MimeRegistry.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace quova {
namespace {

// Translates between type identifiers, MIME names and file extensions through two constant lists,
// table() and ownExtensions(), with QMimeDatabase answering for the rest. mimeTypesForIdentifier()
// turns an identifier into MIME patterns, and conformsTo() holds these against a type and its
// ancestors; isArchiveType() and archiveTypesForExtension() build on that. typeForExtension() and
// typeForFile() go the other way, from a name or a file to a MIME name, and ask ownExtensions()
// before the database. Both lists are built on first use and do not change afterwards.
struct Entry {
  const char* identifier;
  QStringList mimes;
};

// The order of the rows matters: archiveTypeIdentifiers() takes the first 22 by position, so an
// archive row added or removed there must change that count too, and rows for other types belong
// after them. Identifiers may share a MIME type, as the three Zip ones do.
const QList<Entry>& table() {
  static const QList<Entry> t = {
      {"com.quova.lha-archive", {"application/x-lha", "application/x-lzh-compressed"}},
      {"public.archive.lha", {"application/x-lha", "application/x-lzh-compressed"}},
      {"com.quova.zipx-archive", {"application/x-quova-zipx"}},
      {"com.quova.zip-archive", {"application/zip"}},
      {"public.zip-archive", {"application/zip"}},
      {"com.pkware.zip-archive", {"application/zip"}},
      {"com.rarlab.rar-archive", {"application/vnd.rar", "application/x-rar"}},
      {"org.7-zip.7-zip-archive", {"application/x-7z-compressed"}},
      {"org.gnu.gnu-zip-archive", {"application/gzip"}},
      {"org.gnu.gnu-zip-tar-archive", {"application/x-compressed-tar"}},
      {"public.tar-archive", {"application/x-tar"}},
      {"public.z-archive", {"application/x-compress"}},
      {"dyn.ah62d4rv4ge81k8u", {"application/x-quova-tz"}},
      {"dyn.ah62d4rv4ge81k2p4", {"application/x-tarz"}},
      {"public.bzip2-archive", {"application/x-bzip", "application/x-bzip2"}},
      {"public.tar-bzip2-archive", {"application/x-bzip-compressed-tar", "application/x-bzip2-compressed-tar"}},
      {"dyn.ah62d4rv4ge81u8u", {"application/x-xz"}},
      {"dyn.ah62d4rv4ge81k8d4", {"application/x-xz-compressed-tar"}},
      {"org.tukaani.xz-archive", {"application/x-xz"}},
      {"org.tukaani.tar-xz-archive", {"application/x-xz-compressed-tar"}},
      {"dyn.ah62d4rv4ge81q4de", {"application/x-vhd-disk"}},
      {"dyn.ah62d4rv4ge81q5perq", {"application/x-vmdk-disk"}},
      {"org.oasis-open.opendocument", {"application/vnd.oasis.opendocument.*"}},
      {"com.apple.iwork.keynote.key", {"application/vnd.apple.keynote", "application/x-iwork-keynote-sffkey"}},
      {"com.apple.iwork.pages.pages", {"application/vnd.apple.pages", "application/x-iwork-pages-sffpages"}},
      {"com.apple.iwork.numbers.numbers", {"application/vnd.apple.numbers", "application/x-iwork-numbers-sffnumbers"}},
      {"com.quova.qjf-quova-job-file", {"application/x-quova-job"}},
  };
  return t;
}

// Extensions QMimeDatabase does not type, or types in a way that hides our own format.
const QHash<QString, QString>& ownExtensions() {
  static const QHash<QString, QString> e = {
      {"zipx", "application/x-quova-zipx"}, {"qjf", "application/x-quova-job"}, {"tz", "application/x-quova-tz"}};
  return e;
}

// A trailing "*" makes the pattern a prefix: "application/vnd.oasis.opendocument.*" matches
// "application/vnd.oasis.opendocument.text". Without it the names must be equal, case included.
bool mimeMatches(const QString& pattern, const QString& mime) {
  return pattern.endsWith('*') ? mime.startsWith(pattern.chopped(1)) : mime == pattern;
}

}  // namespace

const QStringList& MimeRegistry::archiveTypeIdentifiers() {
  static const QStringList ids = [] {
    QStringList l;
    for (int i = 0; i < 22; ++i) l << QString::fromLatin1(table()[i].identifier);
    return l;
  }();
  return ids;
}

const QStringList& MimeRegistry::neverArchiveTypeIdentifiers() {
  static const QStringList ids = {"org.oasis-open.opendocument", "com.apple.iwork.keynote.key",
                                  "com.apple.iwork.pages.pages", "com.apple.iwork.numbers.numbers"};
  return ids;
}

QStringList MimeRegistry::mimeTypesForIdentifier(const QString& identifier) {
  for (const auto& e : table())
    if (identifier == QLatin1String(e.identifier)) return e.mimes;
  return {identifier};  // a MIME name stands for itself
}

QStringList MimeRegistry::extensionsForIdentifier(const QString& identifier) {
  static const QMimeDatabase db;
  QStringList out;
  for (const QString& mime : mimeTypesForIdentifier(identifier)) {
    // The hash is keyed by extension, so it is searched by value here; "com.quova.zipx-archive"
    // gets its "zipx" this way.
    for (auto it = ownExtensions().begin(); it != ownExtensions().end(); ++it)
      if (*it == mime && !out.contains(it.key())) out << it.key();
    for (const QString& suffix : db.mimeTypeForName(mime).suffixes())
      if (!out.contains(suffix)) out << suffix;
  }
  return out;
}

// Needs no file on disk, since MatchExtension judges the made-up name alone. Our own extensions
// are compared in lower case, so "ZIPX" gives application/x-quova-zipx.
QString MimeRegistry::typeForExtension(const QString& extension) {
  const QString ext = extension.toLower();
  if (auto it = ownExtensions().find(ext); it != ownExtensions().end()) return *it;
  static const QMimeDatabase db;
  return db.mimeTypeForFile("file." + extension, QMimeDatabase::MatchExtension).name();
}

QString MimeRegistry::typeForFile(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return "inode/directory";
  const QString ext = info.suffix().toLower();
  // For our own extensions the name wins and the content is not read.
  if (auto it = ownExtensions().find(ext); it != ownExtensions().end()) return *it;
  static const QMimeDatabase db;
  const QString byContent = db.mimeTypeForFile(info).name();
  // These two results say nothing useful about the format, so the extension gets the last word.
  if (byContent != "application/x-zerosize" && byContent != "application/octet-stream") return byContent;
  return db.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
}

bool MimeRegistry::conformsTo(const QString& type, const QString& identifier) {
  static const QMimeDatabase db;
  QStringList chain{type};
  // Our own type names are compared as they stand, without asking the database for ancestors.
  if (!ownExtensions().values().contains(type)) chain += db.mimeTypeForName(type).allAncestors();
  for (const QString& pattern : mimeTypesForIdentifier(identifier))
    for (const QString& m : chain)
      if (mimeMatches(pattern, m)) return true;
  return false;
}

bool MimeRegistry::isArchiveType(const QString& type) {
  for (const QString& id : archiveTypeIdentifiers())
    if (conformsTo(type, id)) return true;
  return false;
}

QStringList MimeRegistry::archiveTypesForExtension(const QString& extension) {
  static const QMimeDatabase db;
  QStringList candidates;
  // One extension can belong to several MIME types, so all of them are candidates; the single
  // answer of typeForExtension() follows, which brings in our own types, and the loop below drops
  // repeats and types that are not archives.
  for (const QMimeType& m : db.mimeTypesForFileName("file." + extension)) candidates << m.name();
  candidates << typeForExtension(extension);
  QStringList out;
  for (const QString& t : candidates)
    if (!t.isEmpty() && !out.contains(t) && isArchiveType(t)) out << t;
  return out;
}

}  // namespace quova

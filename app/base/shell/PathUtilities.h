// Path helpers shared by the windows and operations: the common folder of a set of files (the base
// path for adding them), the archive extension a file really has, lists of paths below folders, the
// document bundles (".app", ".pages", ".numbers", ".key") that an archive path lies in, and copies of
// items made before they are changed.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace quova::PathUtilities {

// The deepest existing folder that holds every one of the absolute paths, compared by whole path
// components (/u/abc/1 and /u/abd/2 give /u even when /u/ab exists).
QString commonPathForFilenames(const QStringList& paths);
// "lha" or "zip" when the file's content type is one of those formats, else its extension in lower case.
QString standardArchiveExtensionForFilePath(const QString& path);

QStringList pathsFromFolder(const QString& folder);
// Every file below the paths (a folder ending in ".app" counts as one file; folders never appear).
QStringList pathsRecurseList(const QStringList& paths);
QStringList pathsInFiles(const QStringList& paths, const std::function<bool(const QString&)>& condition);

bool pathIsBundle(const QString& path);
// The ancestors of a path, nearest first, each ending in "/", the last always "/" (a/b/c: a/b/, a/, /).
QStringList pathAncestors(const QString& path);
bool pathIsInBundle(const QString& path);
// The outermost bundle ancestor with its trailing "/"; empty when there is none.
QString pathBundleRoot(const QString& path);

// Copies a file, a link (as a link) or a folder tree to `to`, which must not exist, keeping the files'
// and folders' modification dates; false at the first part that could not be copied, or that is none
// of those (a pipe, a socket or a device). A link, at any depth, for which `followLink` answers true
// and that leads to a plain file is copied as that file under the link's name (a link to anything
// else stays a link); a link leading to a pipe, socket or device is then a part that cannot be copied.
// With `skipped`, a pipe, socket or device is left out instead, its path added there, and the copy goes
// on with the rest.
bool copyItem(const QString& from, const QString& to, const std::function<bool(const QString& link)>& followLink = {},
              QStringList* skipped = nullptr);

}  // namespace quova::PathUtilities

// Moving files to the user's trash, or deleting them, after a move-type add.
//
// The trash is the freedesktop.org one: a trashed file goes into files/ of a trash folder and a
// NAME.trashinfo in info/ records its original path (percent-encoded) and the deletion time, so file
// managers can list and restore it. The info file is created first with O_EXCL, which reserves the
// name; a clash takes the next "NAME.N". Files on the home volume go to $XDG_DATA_HOME/Trash (by
// default ~/.local/share/Trash); files on another volume go to that volume's $topdir/.Trash/$uid when
// it is a sticky folder and not a link, else to $topdir/.Trash-$uid (made 0700), and are never copied
// across volumes. Links are moved as links, never followed, and a folder deleted outright is removed
// without following the links inside it.
//
// The user's home, the trash itself, the system's top folders and the XDG base folders are protected:
// asking for one of them fails and leaves it in place.
#pragma once

#include <string>
#include <vector>

namespace QvLib {

class FidString;

// paths: folders end in "/" or "\"; failed receives, in order, every path that could not be removed
// and still exists. to_trash: move to the trash (true) or delete (false).
void QvTrashFiles(const std::vector<FidString>& paths, std::vector<FidString>& failed, bool to_trash);
void QvTrashFilesUtf8(const std::vector<std::string>& paths, std::vector<std::string>& failed,
                      bool to_trash);

// Moves one file, folder or link (an absolute UTF-8 path) to the trash; on success trashed_as receives
// the path it now has under files/.
bool QvMoveToTrash(const std::string& abs_path, std::string* trashed_as = nullptr);

// Puts a trashed entry (its path under files/) back at the path its info file records, and removes the
// info file. Refused when something exists at that path already.
bool QvRestoreFromTrash(const std::string& trashed_path, std::string* restored_to = nullptr);

// The home trash folder ($XDG_DATA_HOME/Trash).
std::string QvHomeTrashFolder();

// Percent-encoding of a path for the info file (RFC 2396 unreserved characters and "/" stay), and back.
std::string QvTrashEncodePath(const std::string& path);
bool QvTrashDecodePath(const std::string& encoded, std::string& path);

}  // namespace QvLib

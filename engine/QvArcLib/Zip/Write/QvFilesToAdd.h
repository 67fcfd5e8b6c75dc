// QvFilesToAdd: turns the include and exclude filespecs of an add, update, freshen, move or delete into
// the files that become new members (each with its stored name, sorted by stored name) and marks on the
// existing members that are replaced, deleted or whose sources a move removes. It writes nothing.
//
// Names on disk are compared by the local file system's case rule (case-sensitive here), so a folder
// holding xt_CONNMARK.h and xt_connmark.h adds both, and a stored name finds only the member spelled the
// same. Wildcard patterns match case-insensitively. Symbolic links are found as links (never followed).
// A name left out (hidden, excluded, filtered by time) never enters the list a move removes.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvLib/FidString.h"
#include "QvLib/QvTimeStamp.h"

struct stat;

namespace QvArcLib {

class QvZipEntry;
class QvZipHost;

enum QvChangeType : int { kQvChangeAdd = 0, kQvChangeDelete = 1, kQvChangeUpdate = 2, kQvChangeFreshen = 3 };

struct QvFoundFile {
  QvLib::FidString externalPath;  // folders end with "/"
  QvLib::FidString storedName;
  QvLib::FidString passThrough;
  bool dosName = false;
  bool volumeLabel = false;
  bool folder = false;
  bool symlink = false;
  QvLib::QvTimeStamp modified;
  int64_t size = 0;
};

// The marks a change sets on one existing member.
struct QvMemberMarks {
  bool process = false;
  bool remove = false;        // delete mark: not copied
  bool sourceRemoval = false;  // a move removes its source although it stays unchanged
  // Set only for the members a found file replaces (one mark per member: most stay unset).
  std::optional<QvLib::FidString> externalPath;
  int64_t newSize = 0;
  std::optional<QvLib::FidString> newName;
  bool nameChanged = false;
};

// What the add options give this step.
struct QvFilesToAddRequest {
  QvChangeType change = kQvChangeAdd;
  bool move = false;
  std::vector<QvArcFilespec> includes;
  std::vector<QvArcFilespec> excludes;
  bool includeHiddenSystem = false;
  bool dosNames = false;
  bool exclusive = false;
  QvLib::QvTimeStamp timeBefore;  // unset: no filter
  QvLib::QvTimeStamp timeAfter;
  bool dateOnlyChange = false;  // archive-date option 1 or a touch time: an empty change still succeeds
  QvLib::FidString archivePath;
};

class QvFilesToAdd {
 public:
  QvFilesToAdd(QvZipHost* host, const QvFilesToAddRequest& request, std::vector<QvZipEntry*> members);
  QvFilesToAdd(const QvFilesToAdd&) = delete;  // byName_ views its own strings
  QvFilesToAdd& operator=(const QvFilesToAdd&) = delete;

  // Throws QvError: 26 (bad option or repeated stored name), 226 (a folder would replace a file or the
  // reverse), 228 (nothing to do), 8 (aborted).
  bool BuildListOfFilesToAdd();
  int64_t TotalSizeOfFoundFiles() const;
  void ResetToBeginningOfList() { cursor_ = 0; }
  bool GetNextFoundFile(QvFoundFile& out);
  const std::vector<QvFoundFile>& Found() const { return found_; }
  const std::vector<QvMemberMarks>& Marks() const { return marks_; }

  // The sources a successful move removes: the found files and the replaced or up-to-date members'
  // sources, then the folders that were added, deepest first. Nothing left out is in it.
  std::vector<QvLib::FidString> MovedSources() const;

  // Tests and callers: abort check, asked every 3,000 names.
  bool (*aborted)() = nullptr;

 private:
  struct Info {
    bool ok = false, folder = false, symlink = false, hidden = false;
    int64_t size = 0;
    QvLib::QvTimeStamp modified;
    uint64_t dev = 0, ino = 0;
  };
  bool ProcessName(const std::string& name, const QvLib::FidString& second, const Info* info);
  bool Wild(const std::string& path, bool hasWildcard);
  bool WildIn(const std::string& folder, const std::string& pattern, bool hasWildcard);
  bool NewName(const std::string& external, const QvLib::FidString& second, bool folder, const Info* info);
  std::string ExternalToInternal(const std::string& external) const;
  bool Match(const std::string& pattern);
  void RemoveDuplicatesInFoundList();
  void ProcessFoundFiles();
  Info Stat(const std::string& path) const;
  static Info InfoOf(const struct stat& st, const std::string& last);
  void Post(int id, int level, const std::string& text);
  int FindMember(const std::string& stored) const;

  QvZipHost* host_;
  QvFilesToAddRequest req_;
  std::vector<QvZipEntry*> members_;
  std::vector<QvMemberMarks> marks_;
  // Keys view the members' own stored names (read while the list is built), or a converted copy in
  // slashNames_ for a name spelled with backslashes.
  std::unordered_map<std::string_view, int> byName_;
  std::deque<std::string> slashNames_;
  Info archive_;
  // Per filespec.
  bool recurse_ = false;
  std::string basePath_;
  int storeOption_ = 0;
  size_t prefixLength_ = 0;
  bool excluding_ = false;
  std::string wildBase_;
  bool inWild_ = false;
  int names_ = 0;
  std::vector<QvFoundFile> found_;
  size_t cursor_ = 0;
};

// Removes the sources of a move in order: each file (a link itself, never its target), then each folder
// only when it is empty. Answers the names that could not be removed; a folder that stays because it
// still holds files that were left out is not one of them (it is kept on purpose).
std::vector<QvLib::FidString> ZipRemoveMovedSources(const std::vector<QvLib::FidString>& sources);

}  // namespace QvArcLib

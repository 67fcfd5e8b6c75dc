// QvZipRenameFiles: gives members of a Zip archive new names. An item renames one member, or, when its
// old name ends with a separator, a folder: every member whose name begins with it. Items apply in
// order to each member's current name, so a later item sees what an earlier one made of it. The
// archive is written anew: renamed members behind a new local header (data, CRC, sizes and encryption
// copied byte for byte), every other member raw, then a new central directory; the new file replaces
// the archive or becomes the new archive the options name. No renamed member: the archive is untouched.
//
// Items are checked before anything is written (message 672, code 262): both names set, no drive, no
// leading separator, none of <>"|?*, no component made only of dots beyond one, folder to folder or
// file to file, and no new name equal to, or inside the new folder of, another item. A target name that
// another member already has is code 263.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Write/QvZip64Settings.h"
#include "QvLib/QvError.h"

namespace QvArcLib {

class QvArcRenameOptions;
class QvZipEntry;
class QvZipFile;

class QvZipRenameFiles {
 public:
  explicit QvZipRenameFiles(QvZipFile& archive) : a_(archive) {}

  // The operation: true when it finished, with or without renamed members.
  bool Run(const QvArcRenameOptions& options, QvLib::QvErrorInfo& err);
  long long Renamed() const { return renamed_; }

  // The item check alone; throws QvFatalError 262 after message 672.
  void SetOptions(const QvArcRenameOptions& options);

 private:
  struct Item {
    std::string oldName, newName;  // Unix form, UTF-8
    bool folder = false;
  };
  // The target name of a member after the items, or empty when it keeps its name.
  std::string Target(const QvZipEntry& e);
  void Rename(QvZipEntry& e, const std::string& target, long long index);

  QvZipFile& a_;
  const QvArcRenameOptions* options_ = nullptr;
  QvZip64Settings settings_;
  std::vector<Item> items_;
  bool utf8Names_ = false;
  long long renamed_ = 0;
};

bool ZipRenameFiles(QvZipFile& archive, const QvArcRenameOptions& options, QvLib::QvErrorInfo& err);

}  // namespace QvArcLib

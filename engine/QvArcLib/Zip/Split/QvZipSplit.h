// QvZipSplitArchive: copies a loaded one-part Zip archive into a new archive under another name, cut
// into split parts of a given size (new.z01, new.z02 ... with new.zip last, the first part beginning
// with the split signature, or one file beginning with "PK00" when all fit into the first part), or as
// one plain file. Local headers are copied from the source file; a member with a data descriptor gets
// its CRC-32 and sizes into the copied header and, unless it is traditionally encrypted, loses the
// descriptor. A member with Zip64 extensions whose sizes and new place fit the classic limits is copied
// in the classic form: its Zip64 fields go, its sizes stand in the header and its version needed is
// worked out again. Records stay whole inside one part; member data is cut at the part size. The source
// is only read, and the archive object is loaded again from it afterwards, also after a failure.
//
// Split options: 0, 3, 6 cut into parts; 1, 2, 4, 5, 7, 8 write one file; 3 to 8 also mark names that
// are neither UTF-8 flagged nor carry a Unicode path field as local names; 6 to 8 fill the copied
// header of a traditionally encrypted member from its descriptor. Cutting with size 0 would span
// removable disks, which erases them: that is refused (code 252) before any file is touched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Write/QvZip64Settings.h"
#include "QvLib/QvError.h"

namespace QvLib {
class QvFileIO;
}

namespace QvArcLib {

class QvArcSplitOptions;
class QvSpanOutput;
class QvZipEntry;
class QvZipFile;

class QvZipSplitArchive {
 public:
  explicit QvZipSplitArchive(QvZipFile& archive);
  ~QvZipSplitArchive();

  // The operation (steps of the archive's SplitArchive).
  bool Run(const QvArcSplitOptions& options, QvLib::QvErrorInfo& err);

  // Checks the options (codes 1 and 252) without touching any file.
  void SetOptions(const QvArcSplitOptions& options);
  void OpenFiles();
  void CopyFiles();
  void WriteTheCentralDirectory();

 private:
  void CopyLocalHeader(QvZipEntry& e);
  // Whether a member with Zip64 extensions fits the classic limits with its header at this place.
  bool FitsClassicAt(const QvZipEntry& e, int64_t offset, uint32_t part) const;
  // The copied header h in the classic form: no Zip64 field, its sizes in the header, the version
  // needed worked out again; the member's central Zip64 fields go too.
  void ToClassicForm(QvZipEntry& e, std::vector<uint8_t>& h, const QvSpanOutput& out);

  QvZipFile& a_;
  const QvArcSplitOptions* options_ = nullptr;
  QvZip64Settings settings_;
  bool forceLocal_ = false, fill_ = false, cut_ = false;
  int64_t partSize_ = 0;
  std::unique_ptr<QvLib::QvFileIO> source_;
  std::unique_ptr<QvSpanOutput> out_;
  std::string outputName_;
};

bool ZipSplitArchive(QvZipFile& archive, const QvArcSplitOptions& options, QvLib::QvErrorInfo& err);

}  // namespace QvArcLib

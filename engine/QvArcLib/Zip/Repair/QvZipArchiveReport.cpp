// Report of a loaded archive: the end records from the archive object, the member records from its
// entries and a private file reader for the local headers.
#include "QvArcLib/Zip/Repair/QvZipArchiveReport.h"

#include <sys/stat.h>

#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Repair/QvZipScanner.h"

namespace QvArcLib {

namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void QvZipReportEndRecords(QvZipFile& archive, const QvZipInfo::Sink& sink) {
  QvZipInfo info(sink ? sink : QvZipInfo::ArchiveSink(archive));
  std::string path = archive.ArchiveName().Utf8();
  struct stat st {};
  long long mtime = ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : 0;
  info.EndOfCDirDetails(BaseName(path), archive.ArchiveFileSize(), mtime, archive.EndOfCDir());
  info.NewEndOfCDirLocatorDetails(archive.NewEndLocator());
  info.NewEndOfCDirDetails(archive.NewEndOfCDir());
}

bool QvZipReportMember(QvZipFile& archive, long long index, const QvZipInfo::Sink& sink) {
  if (index < 0 || index >= archive.GetNumberOfFiles()) return false;
  QvZipEntry* entry = archive.Entry(index);
  if (!entry) return false;
  QvZipInfo info(sink ? sink : QvZipInfo::ArchiveSink(archive));
  info.CentralHdrDetails(index, entry->central);
  if (archive.GetNumberOfParts() > 1) return false;
  QvZipFileScanSource source;
  if (!source.Open(archive.ArchiveName().Utf8())) return false;
  return QvZipReportLocalRecords(source, info, index, entry->central, archive.BytesInFront(entry->partNumber));
}

}  // namespace QvArcLib

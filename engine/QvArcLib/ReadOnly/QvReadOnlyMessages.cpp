// Rows sorted by id, added once as a band of the archive library's message table.
#include "QvArcLib/ReadOnly/QvReadOnlyMessages.h"

#include <iterator>

#include "QvArcLib/Core/QvArcMessages.h"

namespace QvArcLib {
namespace {

using Row = QvArcMessageRow;

// clang-format off
constexpr Row kRows[] = {
    {1100, "Extracting %1%"},
    {1101, "The archive has not been loaded.  Nothing to extract.\n"},
    {1102, "The archive is empty.  Nothing to extract.\n"},
    {1103, "Unable to open \"%1%\".\n"},
    {1104, "Unable to read from \"%1%\".\n"},
    {1105, "Cannot open encrypted gzip file.\n"},
    {1106, "Unknown gzip compression method.\n"},
    {1107, "Cannot open multi-part gzip file.\n"},
    {1108, "Cannot open gzip file with reserved bytes.\n"},
    {1109, "Corrupted input -- file name too large.\n"},
    {1150, "Unsupported compression method.\n"},
    {1151, "Archive is encrypted.\n"},
    {1152, "Archive is multi-part.\n"},
    {1153, "Archive has reserved bytes.\n"},
    {1154, "GZIP member original filename is too long.\n"},
    {1155, "CRC of extracted file does not match stored value.\n"},
    {1156, "Pipe cannot be built.\n"},
    {1157, "Problem starting node threads.\n"},
    {1158, "Node terminating due to shutdown request.\n"},
    {1159, "Attempt to read past end of stream.\n"},
    {1160, "Compression/decompression 'read' failure.\n"},
    {1161, "Compression/decompression 'write' failure.\n"},
    {1162, "Compression/decompression 'flush' failure.\n"},
    {1163, "Invalid compressed data stream (cannot decompress).\n"},
    {1164, "File format/structure is invalid.\n"},
    {1165, "File format appears correct but is not supported.\n"},
    {1200, "Extracting %1%"},
    {1201, "Error: Unable to create folder \"%1%\""},
    {1202, "The archive has not been loaded.  Nothing to extract.\n"},
    {1203, "The archive is empty.  Nothing to extract.\n"},
    {1204, "There are no matching files in the archive.  Nothing to extract.\n"},
    {1205, "Unable to open \"%1%\".\n"},
    {1206, "Unable to read from \"%1%\".\n"},
    {1207, "\"%1%\" is not a valid tar file.\n"},
    {1208, "Invalid archive header found in \"%1%\".\n"},
    {1250, "No more data.\n"},
    {1251, "TAR archive has invalid/damaged content.\n"},
    {1252, "TAR archive has invalid/damaged content.\n"},
    {1253, "TAR archive is not supported.\n"},
    {1254, "Node terminating due to shutdown request.\n"},
    {1255, "Pipe cannot be built.\n"},
    {1256, "Unable to start node threads.\n"},
    {1257, "Attempt to read past end of stream.\n"},
    {1258, "Compression/decompression 'read' failure.\n"},
    {1259, "Compression/decompression 'write' failure.\n"},
    {1260, "Compression/decompression 'flush' failure.\n"},
    {1261, "Invalid compressed data stream (cannot decompress).\n"},
    {1262, "File format/structure is invalid.\n"},
    {1263, "File format appears correct but is not supported.\n"},
    {1400, "Extracting %1%"},
    {1401, "The archive has not been loaded. Nothing to extract.\n"},
    {1402, "The archive is empty. Nothing to extract.\n"},
    {1403, "Unable to open \"%1%\".\n"},
    {1450, "Node terminating due to shutdown request.\n"},
    {1451, "Pipe cannot be built.\n"},
    {1452, "Problem starting node threads.\n"},
    {1453, "Attempt to read past end of stream.\n"},
    {1454, "Compression/decompression 'read' failure.\n"},
    {1455, "Compression/decompression 'write' failure.\n"},
    {1456, "Compression/decompression 'flush' failure.\n"},
    {1457, "Invalid compressed data stream (cannot decompress).\n"},
    {1458, "File format/structure is invalid.\n"},
    {1459, "File format appears correct but is not supported.\n"},
    {1800, "Extracting %1%"},
    {1801, "The archive has not been loaded. Nothing to extract.\n"},
    {1802, "The archive is empty. Nothing to extract.\n"},
    {1803, "Unable to open \"%1%\"\n"},
    {1850, "Node terminating due to shutdown request.\n"},
    {1851, "Pipe cannot be built.\n"},
    {1852, "Problem starting node threads.\n"},
    {1853, "Attempt to read past end of stream.\n"},
    {1854, "Compression/decompression 'read' failure.\n"},
    {1855, "Compression/decompression 'write' failure.\n"},
    {1856, "Compression/decompression 'flush' failure.\n"},
    {1857, "Invalid compressed data stream (cannot decompress).\n"},
    {1858, "File format/structure is invalid.\n"},
    {1859, "File format appears correct but is not supported.\n"},
    {2000, "Extracting %1%"},
    {2001, "The archive has not been loaded.  Nothing to extract.\n"},
    {2002, "The archive is empty.  Nothing to extract.\n"},
    {2003, "Unable to open \"%1%\".\n"},
    {2020, "Node terminating due to shutdown request.\n"},
    {2021, "Pipe cannot be built.\n"},
    {2022, "Problem starting node threads.\n"},
    {2023, "Attempt to read past end of stream.\n"},
    {2024, "Compression/decompression 'read' failure.\n"},
    {2025, "Compression/decompression 'write' failure.\n"},
    {2026, "Compression/decompression 'flush' failure.\n"},
    {2027, "Invalid compressed data stream (cannot decompress).\n"},
    {2028, "File format/structure is invalid.\n"},
    {2029, "File format appears correct but is not supported.\n"},
};
// clang-format on

constexpr bool Sorted() {
  // Compares each row with the one before it, starting at index 1. The >= rejects a repeated id as
  // well as a falling one, while gaps are allowed: 1109 followed by 1150 passes, a second 1150
  // would not.
  for (size_t i = 1; i < std::size(kRows); ++i)
    if (kRows[i - 1].id >= kRows[i].id) return false;
  return true;
}
// Evaluated while compiling, so a row put in the wrong place, such as 1110 after 1150, stops the
// build. It checks the order only, not the meaning of an id. QvSingleMemberFile reaches its texts
// by adding 0 to 3 to a format's messageBase: the name being extracted, not loaded, empty, cannot
// open. With a base of 1400 a failed open asks for 1403, so those four rows must keep their
// offsets when ids are changed.
static_assert(Sorted(), "message rows must be sorted by id and unique");

}  // namespace

// Searches these rows alone and does not depend on QvInstallReadOnlyMessages having run. An id in
// a gap, such as 1110, gives null. The row count comes from the array itself, so new rows need no
// second edit here.
const char* QvReadOnlyMessageText(int id) { return QvFindArcMessageRow(kRows, std::size(kRows), id); }

// Each QvReadOnlyArchive constructor calls this, so it has to be cheap and harmless to repeat.
void QvInstallReadOnlyMessages() {
  // The local static runs the lambda on the first call only. C++ makes other threads that arrive
  // meanwhile wait until it has finished, so no caller returns before the rows are in place. If
  // the lambda throws, the static stays uninitialized and the next call tries again.
  static const bool installed = [] {
    // The framework's own messages go in before the band, so both are available once this function
    // returns.
    QvInstallArcMessages();
    // kRows has static storage, so the pointer handed over stays valid for as long as the program
    // runs.
    QvAddArcMessageBand(kRows, std::size(kRows));
    // The value carries no information; it only gives the static something to be initialized with.
    return true;
  }();
  (void)installed;
}

}  // namespace QvArcLib

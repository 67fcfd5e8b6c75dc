// Rows sorted by id, added once as a band of the archive library's message table.
#include "QvArcLib/Lha/QvLhaMessages.h"

#include <iterator>

#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Core/QvArcMessages.h"
#include "QvArcLib/Lha/QvLhaFile.h"

namespace QvArcLib {
namespace {

using Row = QvArcMessageRow;

// Holds the LHA texts and ties the LHA class to the archive library's message and format tables.
// Ids 900 to 930 are status and log lines, of which 915 to 926 are the ones
// TranslateErrorCodeToRscID picks from. Ids 950 to 998 are error texts, found by taking 150 from
// an engine code: library code 132 becomes 1138 and so shows row 988. A new engine code therefore
// needs its row at exactly that distance. Registration installs the rows first and then hands
// Create to the factory's table.
constexpr Row kRows[] = {
    {900, "Extracting %1%"},
    {901, "Testing %1%"},
    {902, "Testing %1%\tFAILED"},
    {903, "Testing %1%\tOK"},
    {904, "Error: Unable to create folder \"%1%\""},
    {905, "Error: \"%1%\" is not a valid LHA file"},
    {906, "Error: Unable to open \"%1%\""},
    {907, "Error: Disk full or write error"},
    {908, "Error: Data error in file \"%1%\""},
    {909, "Searching..."},
    {910, "Adding %1%"},
    {911, "Deleting %1%"},
    {912, "Error: Archive \"%1%\" is read-only and cannot be modified"},
    {913, "Warning: New archive left as \"%1%\""},
    {914, "Warning: Unable to remove \"%1%\""},
    {915, "Error: disk full or write error"},
    {916, "Error: no files found; nothing to do"},
    {917, "Error: unable to replace original archive"},
    {918, "Error: pathname too long"},
    {919, "Error: internal error processing archive"},
    {920, "Warning: \"%1%\" not added; pathname too long"},
    {921, "Warning: \"%1%\" not added; unable to access"},
    {922, "Warning: \"%1%\" not added; filename incompatible with locale"},
    {923, "Warning: \"%1%\" not added; file is greater than 4 gigabytes"},
    {924, "Replacing original archive"},
    {925, "Moving Files..."},
    {926, "Interrupted"},
    {927, "The archive has not been loaded. Nothing to extract.\n"},
    {928, "The archive is empty. Nothing to extract.\n"},
    {929, "The archive has not been loaded. Nothing to test.\n"},
    {930, "The archive is empty. Nothing to test.\n"},
    {950, "Bad or invalid archive format.\n"},
    {951, "Pathname in header too long.\n"},
    {952, "Symlink in header too long.\n"},
    {953, "Header has unrecognized compression level.\n"},
    {954, "Unable to write header.\n"},
    {955, "Out of memory.\n"},
    {956, "Bad or invalid HUF dictionary.\n"},
    {957, "Bad table case A.\n"},
    {958, "Bad table case B.\n"},
    {959, "Bad table case C.\n"},
    {960, "Unrecognized slide method.\n"},
    {961, "Unable to write output.\n"},
    {962, "Unable to write CRC data.\n"},
    {963, "Out of memory.\n"},
    {964, "Read error.\n"},
    {965, "Write error.\n"},
    {966, "Header too large.\n"},
    {967, "Invalid LHA header.\n"},
    {968, "Pathname in header too long.\n"},
    {969, "Invalid LHA archive header.\n"},
    {970, "Invalid LHA archive checksum.\n"},
    {971, "Unrecognized LHA header.\n"},
    {972, "Invalid CRC.\n"},
    {973, "Header has unrecognized compression level.\n"},
    {974, "Header has unrecognized symlink.\n"},
    {975, "Header Iconversion failed.\n"},
    {976, "UTF-8 data not supported.\n"},
    {977, "LHA library cannot truncate archive.\n"},
    {978, "LHA library is out of memory.\n"},
    {979, "LHA library detected pathname too long.\n"},
    {980, "LHA library cannot open archive.\n"},
    {981, "LHA library cannot create a new archive.\n"},
    {982, "LHA library cannot update the archive.\n"},
    {983, "LHA library cannot access the archive.\n"},
    {984, "LHA archive is read-only.\n"},
    {985, "LHA library cannot create a temporary file.\n"},
    {986, "LHA library cannot write to archive.\n"},
    {987, "LHA library cannot seek within archive.\n"},
    {988, "LHA library does not recognize the compression method; file skipped.\n"},
    {989, "Invalid CRC.\n"},
    {990, "LHA library cannot extract a file.\n"},
    {991, "LHA library cannot write an output file during extraction.\n"},
    {992, "LHA library cannot create a directory.\n"},
    {993, "LHA library cannot extract file.\n"},
    {994, "Nothing to do.\n"},
    {995, "LHA library cannot move temporary file.\n"},
    {996, "Unable to create a directory.\n"},
    {997, "Unable to trash file(s).\n"},
    {998, "Unknown error.\n"},
};

// Matches the creator signature the format table takes. The object comes from a plain new, so
// whoever calls the creator owns it and must delete it.
QvArchive* Create(const QvLib::FidString& name) { return new QvLhaFile(name); }

}  // namespace

// Searches kRows itself, not the installed table, so the answer does not depend on
// QvInstallLhaMessages having run.
const char* QvLhaMessageText(int id) { return QvFindArcMessageRow(kRows, std::size(kRows), id); }

// Called from every QvLhaFile constructor as well as from registration, so it must be cheap and
// harmless to repeat.
void QvInstallLhaMessages() {
  // The initializer of a local static runs once even when several threads arrive together; the
  // others wait until it ends. Later calls add nothing, so the band cannot enter the table twice
  // from here.
  static const bool installed = [] {
    // The library's own messages go in before the LHA band is added to them.
    QvInstallArcMessages();
    QvAddArcMessageBand(kRows, std::size(kRows));
    return true;
  }();
  (void)installed;
}

void QvRegisterLhaFormat() {
  // The rows are in place before the factory can be asked for an LHA object.
  QvInstallLhaMessages();
  QvRegisterArchiveFormat(kQvArcTypeLha, &Create);
}

}  // namespace QvArcLib

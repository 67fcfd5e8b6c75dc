// Rows sorted by id, added once as a band of the archive library's message table.
#include "QvArcLib/Rar/QvRarMessages.h"

#include <iterator>

#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Core/QvArcMessages.h"
#include "QvArcLib/Rar/QvRarFile.h"

namespace QvArcLib {
namespace {

using Row = QvArcMessageRow;

// The ids have gaps: 710, 723, 726 to 729 and 740 have no row, so a row's place cannot be worked
// out from its id, and a new row has to go in at its sorted place. Rows 711 to 725 carry no line
// end, while rows 730 to 745 finish with one.
constexpr Row kRows[] = {
    {700, "Extracting %1%"},
    {701, "Testing %1%"},
    {702, "Testing %1%\tFAILED"},
    {703, "Testing %1%\tOK"},
    {704, "The archive has not been loaded.  Nothing to extract.\n"},
    {705, "The archive is empty.  Nothing to extract.\n"},
    {706, "There are no matching files in the archive.  Nothing to extract.\n"},
    {707, "The archive has not been loaded.  Nothing to test.\n"},
    {708, "The archive is empty.  Nothing to test.\n"},
    // Our own row: the library here cannot decrypt RAR.
    {709, "Error: \"%1%\" is encrypted. Encrypted RAR archives cannot be opened by this version."},
    {711, "Interrupted"},
    {712, "Error: Not enough memory to process \"%1%\""},
    {713, "Error: Bad data in file \"%1%\""},
    {714, "Error: \"%1%\" is not a valid RAR file"},
    {715, "Error: \"%1%\" is not a recognized RAR file"},
    {716, "Error: Unable to access \"%1%\""},
    {717, "Error: Unable to create \"%1%\""},
    {718, "Error: Unable to close file"},
    {719, "Error: Unable to read from file"},
    {720, "Error: Unable to write to file"},
    {721, "Error: Internal error processing RAR file"},
    {722, "Error: Bad data in file \"%1%\" - possible wrong/missing password"},
    {724, "Error: Bad header for archive \"%1%\""},
    {725, "Error: Header format is not recognized for archive \"%1%\""},
    {730, "End of archive reached (eof).\n"},
    {731, "Out of memory.\n"},
    {732, "Bad data detected.\n"},
    {733, "Archive has invalid/damaged content.\n"},
    {734, "Archive format unrecognized.\n"},
    {735, "File access error.\n"},
    {736, "File creation error.\n"},
    {737, "File close error.\n"},
    {738, "File read error.\n"},
    {739, "File write error.\n"},
    {741, "Internal error.\n"},
    {742, "Bad data detected (or incorrect password).\n"},
    {743, "Archive access error.\n"},
    {744, "Bad header detected.\n"},
    {745, "Header format unrecognized.\n"},
};

// Hands back a new object that nothing here deletes, so ownership passes to whoever calls the
// creator.
QvArchive* Create(const QvLib::FidString& name) { return new QvRarFile(name); }

}  // namespace

// Looks in kRows alone, so it does not depend on the rows having been installed.
const char* QvRarMessageText(int id) { return QvFindArcMessageRow(kRows, std::size(kRows), id); }

// The static local is initialized on the first call only, and concurrent first calls wait for it,
// so the band cannot be added twice.
void QvInstallRarMessages() {
  static const bool installed = [] {
    QvInstallArcMessages();
    // kRows has static storage, so the pointer handed over stays valid for the whole run.
    QvAddArcMessageBand(kRows, std::size(kRows));
    return true;
  }();
  (void)installed;
}

// The message rows go in before the creator is registered. A second call adds no rows again but
// does repeat the registration.
void QvRegisterRarFormat() {
  QvInstallRarMessages();
  QvRegisterArchiveFormat(kQvArcTypeRar, &Create);
}

}  // namespace QvArcLib

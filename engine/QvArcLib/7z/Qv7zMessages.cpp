// Rows sorted by id, added once as a band of the archive library's message table.
#include "QvArcLib/7z/Qv7zMessages.h"

#include <iterator>

#include "QvArcLib/7z/Qv7zFile.h"
#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Core/QvArcMessages.h"

namespace QvArcLib {
namespace {

using Row = QvArcMessageRow;

// Supplies the 7z class's message texts and makes the class known to the archive factory. The
// table is constant and is used in two ways: direct lookup by id, which needs no installation, and
// as a band added to the library's shared table. Registration installs the band first, then hands
// the factory the function that makes the objects.
constexpr Row kRows[] = {
    {1300, "Extracting ..."},
    {1301, "Testing ..."},
    {1302, "Extracting %1%"},
    {1303, "Testing %1%"},
    {1304, "Testing %1%\tFAILED"},
    {1305, "Testing %1%\tOK"},
    {1306, "Error: Unable to create folder \"%1%\""},
    {1307, "Error: Unable to create file \"%1%\""},
    {1308, "Error: Unknown compression method for file \"%1%\""},
    {1309, "Error: CRC check failed for file \"%1%\""},
    {1310, "Error: Data error in file \"%1%\""},
    {1311, "Error: CRC check failed for file \"%1%\"- possible wrong password"},
    {1312, "Error: Data error in file \"%1%\" - possible wrong password"},
    {1313, "Error: Unknown error in file \"%1%\""},
    {1314, "The archive has not been loaded. Nothing to extract.\n"},
    {1315, "The archive is empty. Nothing to extract.\n"},
    {1316, "The archive has not been loaded. Nothing to test.\n"},
    {1317, "The archive is empty. Nothing to test.\n"},
    {1318, "Error: The name of \"%1%\" holds a character that is not text (half of a UTF-16 pair); it was not extracted"},
    {1330, "Unable to load library.\n"},
    {1331, "Extract operation failed.\n"},
    {1332, "Test operation failed.\n"},
};

// The object comes from a plain new and passes to the caller. A module that cannot be loaded shows
// up as the constructor's exception, not as a null result.
QvArchive* Create(const QvLib::FidString& name) { return new Qv7zFile(name); }

}  // namespace

const char* Qv7zMessageText(int id) { return QvFindArcMessageRow(kRows, std::size(kRows), id); }

void QvInstall7zMessages() {
  // A local static is initialised once even when several threads arrive together, so repeated
  // calls do not add the band twice.
  static const bool installed = [] {
    // The library's own rows go in before this band is added to its table.
    QvInstallArcMessages();
    QvAddArcMessageBand(kRows, std::size(kRows));
    return true;
  }();
  (void)installed;
}

void QvRegister7zFormat() {
  QvInstall7zMessages();
  QvRegisterArchiveFormat(kQvArcType7z, &Create);
}

}  // namespace QvArcLib

// Rows sorted by id; the lookup answers them and hands every other id to the lookup installed before.
#include "QvArcLib/7z/Qv7zMessages.h"

#include <algorithm>
#include <iterator>

#include "QvArcLib/7z/Qv7zFile.h"
#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Core/QvArcMessages.h"
#include "QvLib/QvArcLibString.h"

namespace QvArcLib {
namespace {

struct Row {
  int id;
  const char* text;
};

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
    {1330, "Unable to load library.\n"},
    {1331, "Extract operation failed.\n"},
    {1332, "Test operation failed.\n"},
};

QvArcLibStringLookup g_previous = nullptr;

const char* Lookup(int id) {
  if (const char* t = Qv7zMessageText(id)) return t;
  return g_previous != nullptr ? g_previous(id) : QvArcMessageText(id);
}

QvArchive* Create(const QvLib::FidString& name) { return new Qv7zFile(name); }

}  // namespace

const char* Qv7zMessageText(int id) {
  const Row* end = kRows + std::size(kRows);
  const Row* it = std::lower_bound(kRows, end, id, [](const Row& r, int v) { return r.id < v; });
  return (it != end && it->id == id) ? it->text : nullptr;
}

void QvInstall7zMessages() {
  static const bool installed = [] {
    QvInstallArcMessages();
    QvArcLibStringLookup previous = QvSetArcLibStringLookup(&Lookup);
    g_previous = previous == &Lookup ? nullptr : previous;
    return true;
  }();
  (void)installed;
}

void QvRegister7zFormat() {
  QvInstall7zMessages();
  QvRegisterArchiveFormat(kQvArcType7z, &Create);
}

}  // namespace QvArcLib

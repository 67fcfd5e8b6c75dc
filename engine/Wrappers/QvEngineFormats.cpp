// The formats of the engine, registered in one place: each format library offers one registration
// function, and a format that is not listed here cannot be created through the object interface.
#include "Wrappers/QvEngineFormats.h"

#include <mutex>

#include "QvArcLib/7z/Qv7zMessages.h"
#include "QvArcLib/Bzip2/QvBzip2File.h"
#include "QvArcLib/Gzip/QvGzipFile.h"
#include "QvArcLib/Lha/QvLhaMessages.h"
#include "QvArcLib/Rar/QvRarMessages.h"
#include "QvArcLib/Tar/QvTarFile.h"
#include "QvArcLib/VDisk/QvVDiskFile.h"
#include "QvArcLib/Xz/QvXzFile.h"
#include "QvArcLib/Z/QvZFile.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"

namespace QvWrappers {

void QvRegisterEngineFormats() {
  static std::once_flag once;
  std::call_once(once, [] {
    QvArcLib::QvRegisterZipFormat();
    QvArcLib::QvRegisterGzipFormat();
    QvArcLib::QvRegisterBzip2Format();
    QvArcLib::QvRegisterXzFormat();
    QvArcLib::QvRegisterZFormat();
    QvArcLib::QvRegisterTarFormat();
    QvArcLib::QvRegister7zFormat();
    QvArcLib::QvRegisterRarFormat();
    QvArcLib::QvRegisterLhaFormat();
    QvArcLib::QvRegisterVDiskFormat();
  });
}

}  // namespace QvWrappers

// The outside 7z module: where it is looked for, loading it, and making archive readers through its
// "CreateObject" entry. The module is "7zxa.so" in the folder named by QV_ENGINE_BIN_PATH followed by
// "/Versions/Current/", or the bare name (the system's library search) when the variable is unset.
// QvSetEngineBinPath sets that variable; the engine calls it at start-up, before any 7z object exists.
#pragma once

#include <string>

#include "QvArcLib/7z/Qv7zInterfaces.h"

namespace QvArcLib {

constexpr int kQv7zErrLoadLibrary = 1400;

void QvSetEngineBinPath(const std::string& folder);
// Sets QV_ENGINE_BIN_PATH to the folder of the binary that holds the engine's code (the engine's
// shared library: <build>/lib, where the build links the module under Versions/Current/), unless the
// variable is already set. Answers the folder used, empty when it could not be found.
std::string QvSetEngineBinPathToEngineFolder();
// The path the module is loaded from under the current environment.
std::string Qv7zModulePath();

class Qv7zModule {
 public:
  // Loads the module; throws QvLib::QvFatalError 1400 when it cannot be opened or lacks "CreateObject".
  Qv7zModule();
  ~Qv7zModule();
  Qv7zModule(const Qv7zModule&) = delete;
  Qv7zModule& operator=(const Qv7zModule&) = delete;

  // A new 7z reader holding one reference, or null when the module refuses.
  IQvInArchive7z* CreateReader() const;

 private:
  void* handle_ = nullptr;
  Qv7zCreateObjectFunc create_ = nullptr;
};

}  // namespace QvArcLib

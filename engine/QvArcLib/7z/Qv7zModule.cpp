// Module loading goes through the engine's library layer (immediate, global binding); the entry point
// is looked up once and kept with the handle for the module's lifetime.
#include "QvArcLib/7z/Qv7zModule.h"

#include <cstdlib>
#include <dlfcn.h>

#include "QvLib/QvCharFunctions.h"
#include "QvLib/QvError.h"
#include "QvLib/QvPlatform.h"

namespace QvArcLib {

// Finds the 7z module, loads it and makes readers from it. The folder travels through the
// QV_ENGINE_BIN_PATH environment variable, so it has to be set before a module object is
// constructed; later changes do not affect one already loaded.
void QvSetEngineBinPath(const std::string& folder) { ::setenv("QV_ENGINE_BIN_PATH", folder.c_str(), 1); }

std::string QvSetEngineBinPathToEngineFolder() {
  // A variable that is already set wins, even when its value is empty.
  if (const char* set = std::getenv("QV_ENGINE_BIN_PATH")) return set;
  Dl_info info{};
  // Looking up this function's own address yields the binary that contains it, whatever program
  // loaded it.
  if (::dladdr(reinterpret_cast<void*>(&QvSetEngineBinPathToEngineFolder), &info) == 0 || info.dli_fname == nullptr)
    return std::string();
  char* real = ::realpath(info.dli_fname, nullptr);
  std::string path(real != nullptr ? real : info.dli_fname);
  std::free(real);
  // For example, /opt/app/lib/engine.so gives /opt/app/lib.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  path.resize(slash);
  QvSetEngineBinPath(path);
  return path;
}

std::string Qv7zModulePath() {
  const char* bin = std::getenv("QV_ENGINE_BIN_PATH");
  if (bin == nullptr) return "7zxa.so";
  return std::string(bin) + "/Versions/Current/" + "7zxa.so";
}

Qv7zModule::Qv7zModule() {
  const std::string path = Qv7zModulePath();
  const std::wstring wide(path.begin(), path.end());
  handle_ = QvLib::QvLoadAppLibrary(wide.c_str());
  if (handle_ == nullptr) throw QvLib::QvFatalError(kQv7zErrLoadLibrary);
  create_ = reinterpret_cast<Qv7zCreateObjectFunc>(QvLib::QvGetProcAddress(handle_, "CreateObject"));
  if (create_ == nullptr) {
    // The destructor does not run when a constructor throws, so the handle must be released here.
    QvLib::QvFreeLibrary(handle_);
    handle_ = nullptr;
    throw QvLib::QvFatalError(kQv7zErrLoadLibrary);
  }
}

Qv7zModule::~Qv7zModule() {
  if (handle_ != nullptr) QvLib::QvFreeLibrary(handle_);
}

IQvInArchive7z* Qv7zModule::CreateReader() const {
  void* out = nullptr;
  if (create_(&kCLSID_7zFormat, &kIID_IInArchive, &out) != kS_OK) return nullptr;
  return static_cast<IQvInArchive7z*>(out);
}

}  // namespace QvArcLib

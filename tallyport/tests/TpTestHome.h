// A private XDG_CONFIG_HOME (and an empty resources folder) for one test, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TpLog.h"
#include "TpSettings.h"

namespace Tallyport {

// Construct it before the first library call of a test, because only then do the settings and the
// log go to the temporary folder. The constructor does not create the config or resources folders.
class TpTestHome {
 public:
  TpTestHome() {
    char tmpl[] = "/tmp/tallyport-test.XXXXXX";
    // mkdtemp overwrites the X's in place, so the template must be a writable array.
    root_ = ::mkdtemp(tmpl);
    ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    SetResourceFolderForTesting(std::wstring(root_.begin(), root_.end()) + L"/resources/");
    ResetLogForTesting();
  }
  ~TpTestHome() {
    ResetLogForTesting();
    std::error_code ec;
    // The error_code form reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
  }
  std::string LibraryFolder() const { return root_ + "/config/Vantu/Tallyport"; }
  std::string ResourcesFolder() const { return root_ + "/resources"; }
  void WriteIni(const std::string& folder, const std::string& text) const {
    std::filesystem::create_directories(folder);
    // Binary mode keeps the caller's line endings as given.
    std::ofstream(folder + "/tallyport.ini", std::ios::binary) << text;
  }
  // Returns the first .log file found, or "" when there is none. The library folder must exist,
  // since directory_iterator throws otherwise.
  std::string ReadLog() const {
    for (auto& e : std::filesystem::directory_iterator(LibraryFolder())) {
      if (e.path().extension() == ".log") {
        std::ifstream in(e.path());
        return std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return "";
  }

 private:
  std::string root_;
};

}  // namespace Tallyport

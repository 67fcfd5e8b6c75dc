// The shared library exports the settings, file and log functions besides its C interface, and
// nothing else of its core.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string DynamicSymbols() {
  const std::string lib = std::string(QV_BINARY_DIR) + "/lib/libtallyport.so";
  std::string out;
  FILE* p = ::popen(("nm -DC --defined-only '" + lib + "' 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

}  // namespace

TEST(TallyportExports, SettingsFileAndLogFunctions) {
  const std::string symbols = DynamicSymbols();
  ASSERT_NE(symbols.find("tallyport"), std::string::npos) << symbols;
  for (const char* name :
       {"Tallyport::GetInitFilePath(", "Tallyport::ReadFileContents(", "Tallyport::DoParseParameters(",
        "Tallyport::DoParseConfigValue(", "Tallyport::utf8_2_ws(", "Tallyport::AppendPath(",
        "Tallyport::GetCommenApplicationDataFolderPath(", "Tallyport::GetFilesNameInFolder(",
        "Tallyport::CreateFolder(", "Tallyport::DeleteFolder(", "Tallyport::RemoveFile(", "Tallyport::ConfigLog(",
        "Tallyport::LogTrace(", "Tallyport::LogError(", "Tallyport::LogWarning(", "Tallyport::LogDebug("})
    EXPECT_NE(symbols.find(name), std::string::npos) << name;
  // The rest of the core stays inside.
  EXPECT_EQ(symbols.find("Tallyport::ReadSettings("), std::string::npos);
  EXPECT_EQ(symbols.find("Tallyport::CopyField("), std::string::npos);
}

// Qv7zFile: the read-only 7z archive class. It lists, extracts and tests through the outside 7z module
// (Qv7zReader), loaded when the object is made (code 1400 when it cannot be). Member records come from
// the module's item properties; extraction checks the whole target path for ".." before any folder is
// made, creates folders and files without following links, and hands the module one descriptor per
// member. Passwords: the one given to Load is kept for later operations; a missing one is asked once
// per operation through the callback.
#pragma once

#include <map>
#include <memory>

#include "QvArcLib/7z/Qv7zReader.h"
#include "QvArcLib/ReadOnly/QvReadOnlyArchive.h"
#include "QvArcLib/ReadOnly/QvReadOnlySupportInfo.h"

namespace QvArcLib {

class Qv7zFile : public QvReadOnlyArchive, private Qv7zVolumePrompt {
 public:
  // Throws QvLib::QvFatalError 1400 when the module cannot be loaded.
  explicit Qv7zFile(const QvLib::FidString& archiveName);
  ~Qv7zFile() override;

  int GetNumberOfParts() const override { return multi_volume_ ? -1 : 0; }
  QvArcType GetArchiveType() const override { return kQvArcType7z; }
  bool EncryptedFilesAreLoaded() const override { return encrypted_; }
  bool Load(long long first, long long last, const QvLib::QvString* password, QvLib::QvErrorInfo& err) override;
  void Unload() override;
  bool ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) override;
  using QvArchive::TestFiles;
  bool TestFiles(const QvArcTestOptions& options, QvLib::QvErrorInfo& err) override;

  // Fills a member record from the module's item properties; answers whether the item is encrypted.
  static bool PopulateFileDetails(const Qv7zItem& item, QvFileDetails& details);
  static QvCompressionMethod MethodFromName(const std::wstring& method);

 protected:
  int BandCode(int) const override { return 0; }
  int OwnMessageId(int code) const override;

 private:
  class Targets;
  bool LocateVolume(const std::wstring& folder, std::wstring& chosen, int partNumber,
                    const std::wstring& fileName) override;
  // Makes sure the first volume is back in place after an operation; false: the user cancelled.
  bool FirstVolumePresent();
  // Opens a fresh reader for one operation; throws the operation's failure code.
  void OpenReader(Qv7zReader& reader, const QvLib::QvString& password);
  // Items to process, ascending, or none (every item) with an empty strip table.
  bool GetIndices(const QvArcExtractOptions* options, const Qv7zReader& reader, std::vector<uint32_t>& indices);
  bool FilenameIsLoaded(const QvLib::FidString& name, size_t index) const;
  int Run(const QvArcExtractOptions* options, const QvLib::QvString& password, QvLib::QvErrorInfo& err);

  std::unique_ptr<Qv7zModule> module_;
  std::map<uint32_t, unsigned long> strip_;
  bool encrypted_ = false;
  bool multi_volume_ = false;
  bool has_password_ = false;
  QvLib::QvString password_;
};

}  // namespace QvArcLib

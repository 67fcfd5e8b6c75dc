// QvRarFile: the read-only RAR archive class over the RAR library interface (QvRarLib). Each of Load,
// ExtractFiles and TestFiles opens the archive, walks its headers once and closes it. Extraction checks
// the whole member path for ".." before any folder is made, never writes through a link, creates links
// only when they stay inside the target folder, and treats a member that yields fewer or more bytes
// than declared as damaged. Encrypted archives and members are refused with code 2 and a message
// saying so: the library here cannot decrypt RAR.
#pragma once

#include <set>

#include "QvArcLib/Rar/QvRarLib.h"
#include "QvArcLib/ReadOnly/QvReadOnlyArchive.h"
#include "QvArcLib/ReadOnly/QvReadOnlySupportInfo.h"

namespace QvArcLib {

class QvRarFile : public QvReadOnlyArchive {
 public:
  explicit QvRarFile(const QvLib::FidString& archiveName);
  ~QvRarFile() override;

  int GetNumberOfParts() const override { return multi_volume_ ? -1 : 0; }
  QvArcType GetArchiveType() const override { return kQvArcTypeRar; }
  bool EncryptedFilesAreLoaded() const override { return encrypted_; }
  bool Load(long long first, long long last, const QvLib::QvString* password, QvLib::QvErrorInfo& err) override;
  void Unload() override;
  bool ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) override;
  using QvArchive::TestFiles;
  bool TestFiles(const QvArcTestOptions& options, QvLib::QvErrorInfo& err) override;

  // Fills a member record from a header; answers whether the member is encrypted.
  static bool PopulateFileDetails(const QvRarLib::QvRarHeaderDataEx& header, QvFileDetails& details);
  // The class's code for a library result (also given the current header's flags).
  int ErrorCode(int result, uint32_t headerFlags) const;

  static int unrar_callback_proc(unsigned msg, void* userData, intptr_t p1, intptr_t p2);

 protected:
  int BandCode(int) const override { return 0; }
  int OwnMessageId(int code) const override;

 private:
  void OpenArchive(int mode);
  void CloseArchive();
  [[noreturn]] void Raise(int result);
  bool AskForDiskSwap(std::wstring& name);
  bool UpdateProgressInfo(uint64_t bytes);
  bool FilenameIsLoaded(const QvLib::FidString& name, size_t index) const;
  void SetViewLastErrorMessage(int code);
  void EnsureFirstVolume();

  QvRarLib::QvRarHandle* handle_ = nullptr;
  uint32_t open_flags_ = 0;
  uint32_t header_flags_ = 0;
  bool abort_requested_ = false;
  bool volume_changed_ = false;
  int current_volume_ = 0;
  bool encrypted_ = false;
  bool multi_volume_ = false;
  uint64_t done_ = 0;
  uint64_t total_ = 0;
  QvLib::FidString current_entry_;
  std::set<QvLib::FidString> skipped_;
};

}  // namespace QvArcLib

// Each operation opens its own reader (stream, volume callback, module object) and releases it before
// returning; the object keeps only the member list, its flags and the stored password. Failures are
// QvError exceptions inside an operation and an error record outside it.
#include "QvArcLib/7z/Qv7zFile.h"

#include <atomic>
#include <cwctype>

#include "QvArcLib/7z/CSeqName.h"
#include "QvArcLib/7z/Qv7zMessages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/ShrFileOSI.h"
#include "QvArcLib/Core/ShrFolderSet.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/ReadOnly/QvVolumePath.h"
#include "QvLib/FidList.h"
#include "QvLib/QvSafeNames.h"
#include "QvLib/QvTimeStamp.h"
#include "QvLib/QvWinTime.h"

namespace QvArcLib {
namespace {

// Lists, extracts and tests the members of a 7z archive. Load turns the module's items into detail
// records kept at the same index; ExtractFiles and TestFiles need that list, and both go through
// Run, which opens a fresh reader and passes a Targets object to the decoder. Null options mean a
// test throughout. Run and Targets share the strip_ map, which is filled before decoding and
// cleared after it. Failures are thrown as codes and turned into an error record at the public
// methods.
constexpr int kMsgExtracting = 1300, kMsgTesting = 1301, kMsgExtractingName = 1302, kMsgTestingName = 1303;
constexpr int kMsgTestFailed = 1304, kMsgTestOk = 1305, kMsgNoFolder = 1306, kMsgNoFile = 1307;
constexpr int kMsgUnknownMethod = 1308, kMsgCrc = 1309, kMsgData = 1310, kMsgCrcPassword = 1311;
constexpr int kMsgDataPassword = 1312, kMsgUnknown = 1313;
constexpr int kMsgNotLoadedExtract = 1314, kMsgEmptyExtract = 1315, kMsgNotLoadedTest = 1316, kMsgEmptyTest = 1317;
constexpr int kMsgUnpairedName = 1318;

[[noreturn]] void Fail(int code) { throw QvLib::QvFatalError(code); }

std::string Utf8(const QvLib::FidString& s) { return Qv7zToUtf8(s.ToWstring()); }

}  // namespace

// The extract callback's view of one operation: target paths, the overwrite and parent-reference
// checks, output files, results and prompts.
class Qv7zFile::Targets : public Qv7zExtractSink {
 public:
  // A null options pointer selects test mode: no base folder is set and both overwrite flags are
  // false.
  Targets(Qv7zFile& file, const QvArcExtractOptions* options)
      : file_(file),
        options_(options),
        osi_(&file.callback_mutex_, file.Callbacks(), options != nullptr && options->OverwriteNone(),
             options != nullptr && options->OverwriteAll(), folders_) {
    if (options != nullptr) folders_.SetBaseFolder(options->ExtractTo());
  }
  ~Targets() override { CloseOutput(); }

  // Gives the descriptor to write to, or 0 when there is nothing to write (a test or a folder). Of
  // the negative results, -1 leaves the member out, -2 passes on answer 2 of the folder or
  // overwrite check, and -3 reports a failure. Exceptions stop here and become -3.
  int BeginItem(uint32_t index, const Qv7zItem& item) override {
    try {
      CloseOutput();
      const auto strip = file_.strip_.find(index);
      // An empty map means no selection was made and lets each member through; otherwise only the
      // listed indices go on.
      if (!file_.strip_.empty() && strip == file_.strip_.end()) return -1;
      details_.Reset();
      encrypted_ = PopulateFileDetails(item, details_);
      QvLib::FidString name = details_.Filename();
      if (options_ == nullptr) {
        file_.SetStatusText(TextMsg(kMsgTestingName, ShrGetSimpleName(name)));
        selected_ = true;
        return 0;
      }
      // A name with a lone surrogate names no file: the member is left out, and the run fails.
      if (item.unpairedName) {
        file_.ProcessMessage(QvLib::kQvLevelSevere, TextMsg(kMsgUnpairedName, name));
        refused_ = true;
        return -1;
      }
      // The target starts as the destination folder and the member's name is then added to it,
      // less the leading part that the strip value removes; without a selection that value is 0.
      target_ = options_->ExtractTo();
      ShrCreateTargetFilename(name, options_->NoPath(), target_, strip == file_.strip_.end() ? 0 : strip->second);
      // The whole path is checked for ".." before anything of it is created.
      switch (osi_.PrepareFolders(target_)) {
        case 0: break;
        case 1: return -1;
        case 2: return -2;
        default:
          file_.SetViewLastText(TextMsg(kMsgNoFolder, target_));
          return -3;
      }
      if (item.isDir) {
        file_.SetStatusText(TextMsg(kMsgExtractingName, ShrGetSimpleName(name)));
        file_.SetViewLastText(TextMsg(kMsgExtractingName, name));
        if (!options_->NoPath()) {
          const std::string path = Utf8(target_);
          struct stat st {};
          // A failing mkdir is accepted if the folder already exists. lstat does not follow links,
          // so a symbolic link in its place counts as a failure, even one that points to a folder.
          if (::mkdir(path.c_str(), 0777) != 0 && (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
            file_.SetViewLastText(TextMsg(kMsgNoFolder, target_));
            return -3;
          }
        }
        selected_ = true;
        return 0;
      }
      // Comes after the folder check and before the open, because O_TRUNC below empties an
      // existing file at once.
      switch (osi_.HandleOverwriteAndSecurityIssues(target_, details_)) {
        case 0: break;
        case 2: return -2;
        case 3: return -3;
        default: return -1;
      }
      file_.SetStatusText(TextMsg(kMsgExtractingName, ShrGetSimpleName(name)));
      file_.SetViewLastText(TextMsg(kMsgExtractingName, name));
      // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link, so data is
      // not written through it.
      fd_ = ::open(Utf8(target_).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd_ < 0) {
        file_.SetViewLastText(TextMsg(kMsgNoFile, name));
        return -3;
      }
      selected_ = true;
      return fd_;
    } catch (...) {
      return -3;
    }
  }

  bool EndItem(uint32_t, int32_t result) override {
    try {
      // BeginItem sets this flag only when it accepts a member; for one it left out there is
      // nothing to finish.
      if (!selected_) return true;
      selected_ = false;
      if (aborted_) {
        DiscardPartial();
        return false;
      }
      const QvLib::FidString name = details_.Filename();
      if (result != kOpResOk) {
        // A failed test shows two lines, this one and the reason below.
        if (options_ == nullptr) file_.SetViewLastText(TextMsg(kMsgTestFailed, name));
        // Has to be read before CloseOutput, which resets the descriptor; the question about
        // deleting the file makes sense only if one was opened.
        const bool wasOpen = fd_ >= 0;
        CloseOutput();
        int msg = kMsgUnknown;
        // For an encrypted member a wrong password can look like damaged data, so these two
        // results have their own message texts.
        if (result == kOpResCrcError) msg = encrypted_ ? kMsgCrcPassword : kMsgCrc;
        if (result == kOpResDataError) msg = encrypted_ ? kMsgDataPassword : kMsgData;
        if (result == kOpResUnsupportedMethod) msg = kMsgUnknownMethod;
        file_.SetViewLastText(TextMsg(msg, name));
        // A test answers false at a failed member, whereas an extraction asks whether to go on.
        if (options_ == nullptr) return false;
        if (wasOpen) osi_.AskForPermissionToDestroy(target_);
        return osi_.AskToContinueWithNext();
      }
      if (options_ == nullptr) {
        file_.SetViewLastText(TextMsg(kMsgTestOk, name));
        return true;
      }
      // Folders have no descriptor and so get neither attributes nor time here. Files are closed
      // first, so that no later write changes the time being set.
      if (fd_ >= 0) {
        CloseOutput();
        ShrSetFileAttributes(target_, details_.FileAttributes(), options_->RestoreHRSAttr(), true);
        if (details_.HasTimeStamp()) ShrSetFileTime(target_, details_.TimeStamp());
        if (!file_.PostExtractNotification(target_)) {
          // Marking the run as aborted makes Run fail with code 8. The finished file stays, as its
          // descriptor is already closed and DiscardPartial then does nothing.
          aborted_ = true;
          return false;
        }
      }
      return true;
    } catch (...) {
      return false;
    }
  }

  // May come from the decoder's own thread while the output is written on the calling one: it only
  // marks the run aborted, and the partial file goes once the decoder has returned.
  bool Progress(int percent) override {
    file_.PercentComplete(percent);
    if (!file_.AbortByUser()) return true;
    aborted_ = true;
    return false;
  }

  // After the decoder returned: an output left open by an aborted run is a partial file.
  void DiscardPartial() {
    // A descriptor still open here means that EndItem did not finish the member, so target_ still
    // names the partial file.
    if (fd_ < 0 || !aborted_) return;
    CloseOutput();
    ::unlink(Utf8(target_).c_str());
  }

  // Answer 2 cancels, 1 takes the typed password, and any other value goes on with an empty one.
  // Without a callback there is nobody to ask, which counts as cancelled.
  bool AskPassword(std::wstring& password) override {
    QvArcCallback* cb = file_.Callbacks();
    if (cb == nullptr) return false;
    QvLib::QvString answer;
    int r;
    {
      // The same mutex is handed to osi_, so prompts from both places share one lock; the braces
      // release it before the answer is evaluated.
      std::lock_guard<std::mutex> g(file_.callback_mutex_);
      r = cb->IncorrectPassword(file_.ArchiveName(), answer, QvPasswordPromptOption(0));
    }
    if (r == 2) return false;
    password = r == 1 ? answer.ToWstring() : std::wstring();
    return true;
  }

  bool Aborted() const { return aborted_; }
  bool Refused() const { return refused_; }

 private:
  void CloseOutput() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 allows repeated calls and keeps a second close from hitting a number the
    // system has since given to another file.
    fd_ = -1;
  }
  Qv7zFile& file_;
  const QvArcExtractOptions* options_;
  // Must stay declared before osi_, whose constructor receives it: members are built in
  // declaration order.
  ShrFolderSet folders_;
  ShrFileOSI osi_;
  QvFileDetails details_;
  QvLib::FidString target_;
  int fd_ = -1;
  bool selected_ = false;
  bool encrypted_ = false;
  std::atomic<bool> aborted_{false};
  bool refused_ = false;
};

Qv7zFile::Qv7zFile(const QvLib::FidString& archiveName)
    : QvReadOnlyArchive(archiveName, std::make_shared<Qv7zSupportInfo>()), module_(std::make_unique<Qv7zModule>()) {
  QvInstall7zMessages();
}

Qv7zFile::~Qv7zFile() { Unload(); }

int Qv7zFile::OwnMessageId(int code) const {
  switch (code) {
    case 1400: return 1330;
    case 1402: return 1331;
    case 1403: return 1332;
    default: return -1;
  }
}

// Forgets the password too, which is why Load sets it only after this call and saves it when
// cleaning up after a failure.
void Qv7zFile::Unload() {
  QvReadOnlyArchive::Unload();
  encrypted_ = false;
  multi_volume_ = false;
  has_password_ = false;
  password_ = QvLib::QvString();
}

QvCompressionMethod Qv7zFile::MethodFromName(const std::wstring& method) {
  std::wstring m;
  for (wchar_t c : method) m += static_cast<wchar_t>(std::towlower(c));
  struct Row {
    const wchar_t* text;
    // The first row found anywhere in the text wins, so longer names must precede those they
    // contain: with "lzma" ahead of "lzma2", the text "LZMA2:24" would be taken for LZMA.
    QvCompressionMethod method;
  } rows[] = {{L"copy", kQvMethodCopy7z},   {L"lzma2", kQvMethodLzma2}, {L"lzma", kQvMethodLzma},
              {L"bzip2", kQvMethodBzip2},   {L"ppmd", kQvMethodPpmd},   {L"deflate64", kQvMethodDeflate64},
              {L"deflate", kQvMethodDeflate}};
  for (const auto& r : rows)
    if (m.find(r.text) != std::wstring::npos) return r.method;
  return kQvMethodOther;
}

// Fills the record for one item and returns whether the item is encrypted. Load collects that
// answer for the whole archive, and Targets uses it to pick the error text.
bool Qv7zFile::PopulateFileDetails(const Qv7zItem& item, QvFileDetails& d) {
  d.Reset();
  QvLib::FidString name(item.path.c_str());
  QvLib::QvMakeFileidSecure(name);  // a name with ".." stays as it is; extraction checks it
  d.SetFilename(name);
  QvLib::QvFileAttributes attributes;
  // Only the low 16 bits are passed on: 0x81A40020 becomes 0x0020.
  if (item.attributes) attributes.SetFromWin32Attributes(*item.attributes & 0xFFFF);
  if (item.isDir) attributes.SetDirectory(true);
  d.SetFileAttributes(attributes);
  if (item.mtime) {
    // The module's time is UTC; the record holds local time.
    _FILETIME ft{};
    ft.dwLowDateTime = item.mtime->low;
    ft.dwHighDateTime = item.mtime->high;
    try {
      QvLib::QvTimeStamp local(ft, QvLib::kRoundNone);
      if (!local.ConvertToLocalTime()) throw QvLib::TimeStampNotValid();
      d.SetTimeStamp(QvLib::QvTimeStamp(static_cast<_FILETIME>(local)));
    } catch (...) {
      // A time that cannot be converted does not fail the member; it gets noon on 1 January 1980
      // instead. An item without a time is left without one.
      d.SetTimeStamp(QvLib::QvTimeStamp(1980, 1, 1, 12, 0, 0, 0));
    }
  }
  d.SetUncompressedSize(static_cast<long long>(item.size));
  if (item.packSize) d.SetCompressedSize(static_cast<long long>(*item.packSize));
  if (!item.method.empty()) {
    d.SetCompressionMethod(MethodFromName(item.method));
  } else if (item.isDir) {
    d.SetCompressionMethod(kQvMethodStored);
  }
  d.SetCrc32(item.crc);
  d.SetEncryptionMethod(item.encrypted ? kQvEncryptionAes256 : kQvEncryptionNone);
  if (!item.comment.empty()) d.SetComment(QvLib::QvString(item.comment));
  return item.encrypted;
}

bool Qv7zFile::LocateVolume(const std::wstring& folder, std::wstring& chosen, int partNumber,
                            const std::wstring& fileName) {
  return LocateVolumePrompt(folder, fileName, partNumber, chosen);
}

// Prompts only if the file is missing and its name yields a part number: "x.7z.001" asks for part
// 1, and "x.7z" for part 26, from its final z. A name without a number answers false unasked.
bool Qv7zFile::FirstVolumePresent() {
  const std::wstring name = ArchiveName().ToWstring();
  if (QvVolumePresent(name)) return true;
  const QvVolumePath path(name);
  const int part = Qv7zVolumeNumber(path.file);
  std::wstring chosen;
  return part >= 0 && LocateVolume(path.folder, chosen, part, path.file);
}

void Qv7zFile::OpenReader(Qv7zReader& reader, const QvLib::QvString& password) {
  reader.SetVolumePrompt(this);
  // An empty password is passed as null, so the reader can tell "none given" from a real one.
  const std::wstring pw = password.ToWstring();
  const int r = reader.Open(pw.empty() ? nullptr : &pw);
  multi_volume_ = reader.MultiVolume();
  if (r != kQv7zOk) {
    reader.Close();
    // A missing first volume takes precedence over the reader's own code, so declining the prompt
    // is reported as 8.
    if (!FirstVolumePresent()) Fail(8);
    Fail(r);
  }
}

bool Qv7zFile::FilenameIsLoaded(const QvLib::FidString& name, size_t index) const {
  if (!loaded_) return false;
  // The slot at the same index is tried first, as it normally matches; the search through all
  // names is the slow way. Empty slots stand for members outside the loaded range.
  if (index < entries_.size() && entries_[index] && entries_[index]->Filename() == name) return true;
  for (const auto& e : entries_)
    if (e && e->Filename() == name) return true;
  return false;
}

// False means no selection is needed and the whole archive is processed; true means that the list
// counts, even if it is empty. Each chosen index also gets its strip value in strip_, where
// BeginItem looks it up.
bool Qv7zFile::GetIndices(const QvArcExtractOptions* options, const Qv7zReader& reader,
                          std::vector<uint32_t>& indices) {
  indices.clear();
  strip_.clear();
  if (!(partial_ || (options != nullptr && !options->ProcessAllFiles()))) return false;
  const auto& items = reader.Items();
  for (uint32_t j = 0; j < items.size(); ++j) {
    QvLib::FidString name(items[j].path.c_str());
    // The name needs the same treatment as in PopulateFileDetails, or it would not equal the
    // loaded one.
    QvLib::QvMakeFileidSecure(name);
    unsigned long strip = 0;
    if (options != nullptr && !FilenameIsIncluded(*options, name, strip)) continue;
    if (!FilenameIsLoaded(name, j)) continue;
    strip_[j] = strip;
    indices.push_back(j);
  }
  return true;
}

// With both bounds negative the archive is only probed: no list is built and loaded_ is not set.
// Otherwise the bounds are inclusive member indices, and a negative last means up to the end, so 0
// and -1 load everything.
bool Qv7zFile::Load(long long first, long long last, const QvLib::QvString* password, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  Unload();
  try {
    Qv7zReader reader(*module_, ArchiveName().ToWstring());
    reader.SetVolumePrompt(this);
    if (first < 0 && last < 0) {
      const int r = reader.Probe();
      if (!FirstVolumePresent()) Fail(8);
      if (r != kQv7zOk) Fail(r);
      return true;
    }
    if (password != nullptr && !password->IsEmpty()) {
      password_ = *password;
      has_password_ = true;
    }
    OpenReader(reader, has_password_ ? password_ : QvLib::QvString());
    const unsigned long long upper = last < 0 ? 0x7FFFFFFFFFFFFFFFull : static_cast<unsigned long long>(last);
    const unsigned long long lower = first < 0 ? 0 : static_cast<unsigned long long>(first);
    const auto& items = reader.Items();
    for (size_t i = 0; i < items.size(); ++i) {
      if (i < lower || i > upper) {
        // An empty slot keeps entries_ aligned with the archive's own indices. Loading 2 to 3 of
        // five members gives five slots, with 0, 1 and 4 empty, and partial_ makes a later run
        // select by name.
        entries_.emplace_back();
        partial_ = true;
        continue;
      }
      auto d = std::make_unique<QvFileDetails>();
      encrypted_ |= PopulateFileDetails(items[i], *d);
      entries_.push_back(std::move(d));
    }
    reader.Close();
    if (!FirstVolumePresent()) Fail(8);
    // Set last, so that a failure at any earlier step leaves the object not loaded.
    loaded_ = true;
    return true;
  } catch (...) {
    RecordFailure(err);
    const bool keepPassword = has_password_;
    const QvLib::QvString pw = password_;
    Unload();
    // Unload has just wiped the password, so it is put back for a later attempt, except after code
    // 34.
    if (keepPassword && err.id != 34) {
      has_password_ = true;
      password_ = pw;
    }
    return false;
  }
}

// Shared by extraction and test; null options select the test. Some failures are thrown and others
// come back as the result code, so the callers handle both.
int Qv7zFile::Run(const QvArcExtractOptions* options, const QvLib::QvString& password, QvLib::QvErrorInfo& err) {
  Qv7zReader reader(*module_, ArchiveName().ToWstring());
  OpenReader(reader, password);
  Targets targets(*this, options);
  std::vector<uint32_t> indices;
  const bool listed = GetIndices(options, reader, indices);
  // A null list asks for all members, which differs from an empty list.
  const int r = reader.Extract(listed ? &indices : nullptr, options == nullptr, targets);
  targets.DiscardPartial();
  strip_.clear();
  reader.Close();
  if (!FirstVolumePresent()) Fail(8);
  // An abort outranks whatever code the decoder returned.
  if (targets.Aborted()) Fail(8);
  (void)err;
  // Members refused for their names were skipped without a decoder error, so a run that otherwise
  // succeeded is turned into a failure here.
  if (r == kQv7zOk && targets.Refused()) return kQv7zExtractFailed;
  return r;
}

bool Qv7zFile::ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  try {
    if (!loaded_) {
      FatalErrorMessage(QvLib::QvMsg(kMsgNotLoadedExtract, QvLib::kLibraryArchive));
      Fail(6);
    }
    if (entries_.empty()) {
      FatalErrorMessage(QvLib::QvMsg(kMsgEmptyExtract, QvLib::kLibraryArchive));
      Fail(20);
    }
    SetStatusText(QvLib::QvMsg(kMsgExtracting, QvLib::kLibraryArchive));
    // A password in the options comes before the one stored by Load; with neither, an empty one is
    // used.
    const QvLib::QvString pw = !options.EncryptionPassword().IsEmpty() ? options.EncryptionPassword()
                               : has_password_ ? password_ : QvLib::QvString();
    const int r = Run(&options, pw, err);
    // The result code is shared with testing, so a test failure is renamed to an extraction
    // failure; TestFiles does the reverse.
    if (r != kQv7zOk) Fail(r == kQv7zTestFailed ? kQv7zExtractFailed : r);
    return true;
  } catch (...) {
    RecordFailure(err);
    return false;
  }
}

bool Qv7zFile::TestFiles(const QvArcTestOptions& options, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  try {
    // Option 0 succeeds without looking at the archive, even when nothing is loaded; values other
    // than 0 and 1 fail with code 1.
    if (options.TestOption() == 0) return true;
    if (options.TestOption() != 1) Fail(1);
    if (!loaded_) {
      FatalErrorMessage(QvLib::QvMsg(kMsgNotLoadedTest, QvLib::kLibraryArchive));
      Fail(6);
    }
    if (entries_.empty()) {
      FatalErrorMessage(QvLib::QvMsg(kMsgEmptyTest, QvLib::kLibraryArchive));
      Fail(21);
    }
    SetStatusText(QvLib::QvMsg(kMsgTesting, QvLib::kLibraryArchive));
    const QvLib::QvString pw = !options.EncryptionPassword().IsEmpty() ? options.EncryptionPassword()
                               : has_password_ ? password_ : QvLib::QvString();
    const int r = Run(nullptr, pw, err);
    if (r != kQv7zOk) Fail(r == kQv7zExtractFailed ? kQv7zTestFailed : r);
    return true;
  } catch (...) {
    RecordFailure(err);
    return false;
  }
}

}  // namespace QvArcLib

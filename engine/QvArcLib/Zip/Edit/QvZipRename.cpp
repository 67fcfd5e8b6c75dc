// Renaming members: the item check, the per-member name rule, and the copy that writes renamed members
// behind new local headers. Names compare ignoring letter case, with "\" equal to "/".
#include "QvArcLib/Zip/Edit/QvZipRename.h"

#include <cwctype>

#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Edit/QvZipEditSteps.h"
#include "QvArcLib/Zip/Edit/QvZipEditTarget.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvLib/QvFileIO.h"

namespace QvArcLib {

namespace {

// An unset name becomes an empty string, which ValidName refuses when it comes from an item. The
// swap goes byte by byte: in UTF-8 the backslash byte does not occur inside a multi-byte
// character, so no character is damaged.
std::string UnixForm(const QvLib::FidString& s) {
  std::string u = s.HasValue() ? std::string(s.Utf8()) : std::string();
  for (char& c : u)
    if (c == '\\') c = '/';
  return u;
}

// The result serves for comparing only, as names are written from the unfolded text. Folding goes
// one wchar_t at a time through towlower, so letters beyond ASCII follow the current C locale.
std::wstring Fold(const std::string& utf8) {
  QvLib::FidString f(utf8.c_str());
  std::wstring w = f.c_str();
  for (wchar_t& c : w) c = c == L'\\' ? L'/' : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return w;
}

// The callers pass folder names ending in "/", and that ending keeps "doc/" from matching
// "docs/a.txt".
bool StartsWithFolded(const std::string& name, const std::string& prefix) {
  std::wstring n = Fold(name), p = Fold(prefix);
  return n.size() >= p.size() && n.compare(0, p.size(), p) == 0;
}

// Message 672 is posted before the throw, since the exception itself carries just code 262.
[[noreturn]] void InvalidRequest(QvZipFile& a) {
  ZipEditPost(a, 672, QvLib::kQvLevelFatal);
  throw QvLib::QvFatalError(262);
}

// A name an item may carry.
bool ValidName(const std::string& n) {
  // Names come here through UnixForm, so testing for "/" covers the backslash too. Empty names
  // must go first: the n[0] test below and the callers' back() need a character.
  if (n.empty()) return false;
  if (n.size() >= 2 && n[1] == ':') return false;  // a drive
  if (n[0] == '/') return false;
  if (n.find_first_of("<>\"|?*") != std::string::npos) return false;
  size_t start = 0;
  // Each pass checks one component. The loop also runs once at start == n.size(), so the folder
  // name "a/" ends with an empty part, which is shorter than two characters and passes. "a/../b"
  // fails on its second part.
  while (start <= n.size()) {
    size_t slash = n.find('/', start);
    if (slash == std::string::npos) slash = n.size();
    std::string part = n.substr(start, slash - start);
    if (part.size() >= 2 && part.find_first_not_of('.') == std::string::npos) return false;
    start = slash + 1;
  }
  return true;
}

}  // namespace

// A second call starts from an empty item list. Run calls this before it opens the target, so a
// refused item costs no writing.
void QvZipRenameFiles::SetOptions(const QvArcRenameOptions& options) {
  options_ = &options;
  items_.clear();
  utf8Names_ = options.UseUtf8Names();
  for (int i = 0; i < options.RenameItemCount(); ++i) {
    QvRenameItem r;
    options.GetRenameItem(i, r);
    Item it{UnixForm(r.oldName), UnixForm(r.newName), false};
    if (!ValidName(it.oldName) || !ValidName(it.newName)) InvalidRequest(a_);
    bool oldFolder = it.oldName.back() == '/', newFolder = it.newName.back() == '/';
    // A file can't become a folder or the reverse: Target swaps prefixes for folder items and
    // relies on both names ending in "/".
    if (oldFolder != newFolder) InvalidRequest(a_);
    it.folder = oldFolder;
    items_.push_back(it);
  }
  // The inner loop visits each pair in both orders, so the one-way prefix test is enough: "new/"
  // with "new/a.txt" is refused whichever item comes first.
  for (size_t i = 0; i < items_.size(); ++i)
    for (size_t j = 0; j < items_.size(); ++j) {
      if (i == j) continue;
      if (Fold(items_[i].newName) == Fold(items_[j].newName)) InvalidRequest(a_);
      if (items_[j].folder && StartsWithFolded(items_[i].newName, items_[j].newName)) InvalidRequest(a_);
    }
  settings_ = GetZip64TestSettings();
}

// Comparison ignores case but the change test is exact, so an item that alters just the letter
// case, "A.txt" to "a.txt", still counts as a rename. No early exit: later items work on the name
// reached so far.
std::string QvZipRenameFiles::Target(const QvZipEntry& e) {
  std::string current = UnixForm(e.name);
  bool changed = false;
  for (const Item& it : items_) {
    if (Fold(current) == Fold(it.oldName)) {
      if (current != it.newName) {
        current = it.newName;
        changed = true;
      }
    } else if (it.folder && StartsWithFolded(current, it.oldName)) {
      // The rest of the path keeps its own spelling. With the item "docs/" to "old/",
      // "Docs/Read.txt" gives "old/" plus what follows the first five bytes: "old/Read.txt".
      std::string next = it.newName + current.substr(it.oldName.size());
      if (next != current) {
        current = next;
        changed = true;
      }
    }
  }
  return changed ? current : std::string();
}

void QvZipRenameFiles::Rename(QvZipEntry& e, const std::string& target, long long index) {
  QvLib::QvErrorInfo lookup;
  long long other = a_.NameToIndex(QvLib::FidString(target.c_str()), lookup);
  // The target may find the member itself, as when just the letter case changes. That is no clash,
  // so the index is compared.
  if (other >= 0 && other != index) throw QvLib::QvFatalError(263);
  // Logged before the assignment below, while e still has its old name.
  a_.SetStatusText(kQvStatusLog, ZipEditMsg(541, {std::string(e.name.Utf8())}));
  e.name = QvLib::FidString(target.c_str());
  e.central.SetFilename(target.c_str());
  e.central.nameLength = static_cast<uint16_t>(e.central.name.size());
  bool high = false;
  // The bytes are read as unsigned char because plain char may be signed, and then no byte would
  // reach 0x80.
  for (unsigned char c : target) high |= c >= 0x80;
  // Names are stored as UTF-8 here, so a name beyond ASCII is flagged as such.
  e.SetGpfUtf8Name(high);
  ZipAdjustFilename(e, false);
  if (utf8Names_) ZipAdjustFileComment(e, false);
  e.nameChanged = true;
}

// The order matters: all refusals come before the target is opened, every member is then copied in
// archive order, and the central directory follows last, when the entries have their final names.
bool QvZipRenameFiles::Run(const QvArcRenameOptions& options, QvLib::QvErrorInfo& err) {
  return ZipEditRun(a_, err, [&] {
    ZipEditRequireFile(a_);
    ZipEditEnsureFullyLoaded(a_);
    if (a_.IsReadOnly()) throw QvLib::QvFatalError(kQvArcReadOnly);
    if (a_.GetNumberOfFiles() == 0) {
      ZipEditPost(a_, 639, QvLib::kQvLevelWarning);
      throw QvLib::QvWarning(229);
    }
    ZipEditCheckEndRecords(a_);
    ZipEditEnsureSinglePart(a_);
    SetOptions(options);
    ZipEditReadLocalHeaders(a_);

    QvZipEditTarget target(a_, options.NewArchiveName(), options.TempPath());
    QvSpanOutput& out = target.Open();
    QvLib::QvFileIO input(a_.ArchiveName());
    if (!input.Open(L"rb")) throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
    a_.SetStatusText(kQvStatusLine, QvLib::QvMsg(540, QvLib::kLibraryArchive));
    const long long n = a_.GetNumberOfFiles();
    // Scaled so that the copy alone stays below 100 percent: for 990 bytes the total is 1001, and
    // 99000 / 1001 gives 98. The added 1 also prevents a division by zero when all members are
    // empty.
    const long long total = a_.TotalCompressedSize() * 100 / 99 + 1;
    long long done = 0;
    // Holds the folded name of each member handled so far, renamed or not, so a clash is found
    // even if the lookup in Rename did not report it.
    std::set<std::wstring> produced;
    for (long long i = 0; i < n; ++i) {
      QvZipEntry& e = *a_.Entry(i);
      // Taken before Rename changes the entry, because ZipCopy must find the member in the old
      // file, where its header still has the old name.
      const int64_t oldOffset = e.localHeaderOffset, oldSize = ZipEditOldHeaderSize(e);
      try {
        std::string t = Target(e);
        if (!t.empty()) {
          Rename(e, t, i);
          ++renamed_;
        }
        // Two members never leave with one name.
        if (!produced.insert(Fold(UnixForm(e.name))).second) throw QvLib::QvFatalError(263);
        QvZipWriteState st;
        ZipCopy(e, st, nullptr, settings_, input, out, oldOffset, oldSize);
      } catch (const QvLib::QvError& x) {
        // A warning about one member doesn't end the run, while anything more severe does, name
        // clashes included.
        if (x.GetLevel() > QvLib::kQvLevelWarning) throw;
      }
      done += e.compressedSize;
      a_.PercentComplete(static_cast<int>(done * 100 / total));
      if (a_.AbortByUser()) throw QvLib::QvFatalError(kQvArcInterrupted);
    }
    // The source is closed before Commit, which may put the new file in its place.
    input.Close();
    a_.CloseSpannedInputFile();
    if (renamed_ == 0) {
      a_.SetStatusText(kQvStatusLog, QvLib::QvMsg(539, QvLib::kLibraryArchive));
      if (target.ToNewArchive()) {
        // The new archive name was asked for: it gets the unchanged archive.
        std::vector<QvZipEntry*> members;
        for (long long i = 0; i < n; ++i) members.push_back(a_.Entry(i));
        ZipWriteTheCentralAndEndHeaders(out, members, nullptr, settings_, ZipEditArchiveComment(a_), false);
        target.Commit();
      } else {
        // The copy made so far holds no change, so it is dropped and the archive file stays.
        target.Abandon();
      }
      a_.PercentComplete(100);
      return ZipEditReload(a_, err);
    }
    std::vector<QvZipEntry*> members;
    for (long long i = 0; i < n; ++i) members.push_back(a_.Entry(i));
    a_.SetStatusText(kQvStatusLine, QvLib::QvMsg(451, QvLib::kLibraryArchive));
    ZipWriteTheCentralAndEndHeaders(out, members, nullptr, settings_, ZipEditArchiveComment(a_), false,
                                    [&] { return a_.AbortByUser(); });
    target.Commit();
    a_.PercentComplete(100);
    return ZipEditReload(a_, err);
  });
}

bool ZipRenameFiles(QvZipFile& archive, const QvArcRenameOptions& options, QvLib::QvErrorInfo& err) {
  // Each call gets a new object, so renamed_ starts at 0.
  return QvZipRenameFiles(archive).Run(options, err);
}

}  // namespace QvArcLib

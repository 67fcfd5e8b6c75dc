// QvLhArchiveExt (see QvLhArchiveExt.h): the library's hooks as status lines, progress and answers of
// the archive object.
#include "QvArcLib/Lha/QvLhArchiveExt.h"

#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/Lha/QvLhaFile.h"
#include "QvLib/QvHooks.h"

namespace QvArcLib {

namespace {

QvLib::FidString Fid(const std::string& s) { return QvLib::FidString(s.c_str()); }

QvLib::QvMsg Line(int id, const std::string& text) {
  QvLib::QvMsg m(id, QvLib::kLibraryArchive);
  m.AddStringParameter(Fid(text).c_str());
  return m;
}

// Delete is left out: the callers handle it separately, since it has its own text and no byte
// progress.
bool Changing(QvLhaOperationType op) {
  return op == kLhaOpAdd || op == kLhaOpUpdate || op == kLhaOpFreshen || op == kLhaOpMove;
}

}  // namespace

QvLhaFile& QvLhArchiveExt::File() const {
  if (file_ == nullptr) _qvlib_assert(L"QvArcLib/Lha/QvLhArchiveExt", __LINE__);
  return *file_;
}

void QvLhArchiveExt::MessageLog(LhErrorLevel, LhError code, const std::string&, const std::string& a1,
                                const std::string&) {
  QvLhaFile& f = File();
  switch (code) {
    case 141: case 142: case 143: case 144: case 147: case 148:
      f.SetViewLastText(Line(QvLhaFile::TranslateErrorCodeToRscID(code), a1));
      break;
    case 157: case 158: {
      // ChangeLhaFile reads this flag: a stop (code 120) that comes after it is reported as a
      // warning, not as a failed change.
      if (code == 158) f.removing_ = true;
      QvLib::QvMsg m(QvLhaFile::TranslateErrorCodeToRscID(code), QvLib::kLibraryArchive);
      f.SetStatusText(m);
      f.SetViewLastText(m);
      break;
    }
    case 139:
      if (!a1.empty()) f.SetViewLastText(Line(913, a1));
      break;
    default:
      break;
  }
}

bool QvLhArchiveExt::CheckAbort() { return File().AbortByUser(); }

bool QvLhArchiveExt::StartIndicator(const std::string& name, uint64_t, const char* verb) {
  QvLhaFile& f = File();
  const QvLhaOperationType op = f.operation_;
  // Only the first letter of the verb counts, and a null verb means not deleting.
  const bool deleting = verb != nullptr && verb[0] == 'D';
  if (Changing(op) && !deleting) {
    f.SetStatusText(Line(910, std::string(ShrGetSimpleName(Fid(name)).Utf8())));
    f.SetViewLastText(Line(910, name));
    return true;
  }
  // A changing operation gets here only with a 'D' verb, so members removed during an add are
  // shown with the delete text. Only this branch asks about an abort.
  if (op == kLhaOpDelete || Changing(op)) {
    f.SetStatusText(Line(911, std::string(ShrGetSimpleName(Fid(name)).Utf8())));
    f.SetViewLastText(Line(911, name));
    return !f.AbortByUser();
  }
  // Extraction and test write their own status lines in their member loops, so nothing is shown
  // here.
  return true;
}

bool QvLhArchiveExt::ProgressIndicator(uint64_t bytes) {
  QvLhaFile& f = File();
  switch (f.operation_) {
    case kLhaOpAdd: case kLhaOpUpdate: case kLhaOpFreshen: case kLhaOpMove:
      // A call with zero bytes moves no progress but still gives the user a chance to stop.
      if (bytes != 0) return f.UpdateProgressInfo(static_cast<long long>(bytes));
      return !f.AbortByUser();
    case kLhaOpExtract: case kLhaOpTest:
      return f.UpdateProgressInfo(static_cast<long long>(bytes));
    case kLhaOpDelete:
      return !f.AbortByUser();
    default:
      return true;
  }
}

bool QvLhArchiveExt::PreAddNotification(const std::string& name) { return File().PreAddNotification(Fid(name)); }

bool QvLhArchiveExt::MoveToRecycle(const std::string& name, bool) {
  QvLhaFile& f = File();
  // ChangeLhaFile sets trash_ before the library call. The list is non-null whenever
  // kLhAddToRecycle is passed, because ChangeAndTrash decides on the same option, or always for a
  // move.
  if (f.trash_ == nullptr) {
    _qvlib_assert(L"QvArcLib/Lha/QvLhArchiveExt", __LINE__);
    return false;
  }
  try {
    // The name is only queued. The files go to the Trash in MoveToTrash, after ChangeLhaFile has
    // succeeded, so a failed change leaves them where they are.
    f.trash_->push_back(Fid(name));
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace QvArcLib

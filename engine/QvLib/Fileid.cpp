// Fileid over the wide-string spec rules, and the path-part getters of file-name strings.
#include "QvLib/Fileid.h"

#include <cwctype>
#include <unistd.h>

#include "QvLib/FindDir.h"
#include "QvLib/QvDirSearch.h"
#include "QvLib/QvFileSpecCore.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvPlatform.h"
#include "QvLib/QvUTF.h"
#include "QvLib/QvWin32Api.h"

namespace QvLib {

namespace {

constexpr wchar_t kUnit[] = L"src/QvLib/Src/Fileid";

std::wstring Wide(const FidString& s) {
  return s.IsInitialized() ? std::wstring(s.Ucode(), s.Length()) : std::wstring();
}

bool HasWild(const FidString& s) { return s.HasChar(L"*?"); }

QvSpecParts PartsOf(const FidString& d, const FidString& p, const FidString& n, const FidString& e,
                    bool dot) {
  return {Wide(d), Wide(p), Wide(n), Wide(e), dot};
}

// The first entry a search for the pattern finds, by its name; false when none.
bool FirstFound(const FidString& spec, FidString& name) {
  std::vector<std::string> found;
  if (!QvCollectMatches(QvToUtf8(Wide(spec)), found) || found.empty()) return false;
  std::string first = found.front();
  size_t slash = first.rfind('/');
  name = FidString(QvToWstring(slash == std::string::npos ? first : first.substr(slash + 1)));
  return true;
}

// Rebuilds drive and folder one component at a time: result gets each component as replace makes it,
// search the components as written (what a directory search is asked for), both with a trailing
// separator. A leading root is taken as it comes; "." and ".." are not replaced. False when replace is.
template <typename Replace>
bool WalkFolder(const FidString& drive, const FidString& path, FidString& result, FidString& search,
                Replace&& replace) {
  result = drive;
  search = drive;
  FindDir walk(path);
  FidString comp;
  bool first = true;
  while (walk.FindNextDirectory(comp)) {
    const bool root = first && comp == L"/";
    first = false;
    search += comp;
    if (root) {
      result += comp;
      continue;
    }
    if (!comp.IsDotOrDotDot() && !replace(search, comp)) return false;
    result += comp;
    result.AddTrailingBackslash();
    search.AddTrailingBackslash();
  }
  return true;
}

}  // namespace

Fileid::Fileid(VLPaths policy) : policy_(policy) {}

Fileid::Fileid(const FidString& text, VLPaths policy) : policy_(policy), full_(text) {
  if (!Parse()) MakeUninitialized();
}
Fileid::Fileid(const QvString& text, VLPaths policy) : Fileid(FidString(text), policy) {}
Fileid::Fileid(const char* text, CharSet cs, VLPaths policy) : Fileid(FidString(text, cs), policy) {}
Fileid::Fileid(const wchar_t* text, VLPaths policy) : Fileid(FidString(text), policy) {}

Fileid& Fileid::operator=(const Fileid& other) {
  if (this != &other) {
    Fileid copy(other);
    Swap(copy);
  }
  return *this;
}

void Fileid::Swap(Fileid& o) {
  drive_.Swap(o.drive_);
  path_.Swap(o.path_);
  name_.Swap(o.name_);
  ext_.Swap(o.ext_);
  std::swap(dot_, o.dot_);
  std::swap(policy_, o.policy_);
  full_.Swap(o.full_);
}

void Fileid::MakeEmpty() {
  drive_.MakeEmpty();
  path_.MakeEmpty();
  name_.MakeEmpty();
  ext_.MakeEmpty();
  full_.MakeEmpty();
  dot_ = false;
}

void Fileid::MakeUninitialized() {
  drive_.MakeUninitialized();
  path_.MakeUninitialized();
  name_.MakeUninitialized();
  ext_.MakeUninitialized();
  full_.MakeUninitialized();
  dot_ = false;
}

bool Fileid::Parse() {
  if (!full_.IsInitialized()) return false;
  QvSpecParts parts;
  std::wstring text = QvSpecUnquoted(Wide(full_));
  if (!QvSpecParse(text, policy_, parts)) return false;
  full_ = FidString(text);
  drive_ = FidString(parts.drive);
  path_ = FidString(parts.path);
  name_ = FidString(parts.name);
  ext_ = FidString(parts.ext);
  dot_ = parts.dot;
  return true;
}

bool Fileid::Build() {
  if (!drive_.IsInitialized() || !path_.IsInitialized() || !name_.IsInitialized() ||
      !ext_.IsInitialized())
    return false;
  std::wstring full;
  if (!QvSpecBuild(PartsOf(drive_, path_, name_, ext_, dot_), policy_, full)) return false;
  full_ = FidString(full);
  return true;
}

bool Fileid::SetFileid(const FidString& text) {
  if (!text.IsInitialized()) return false;
  Fileid copy(policy_);
  copy.MakeEmpty();
  copy.full_ = text;
  if (!copy.Parse()) return false;
  Swap(copy);
  return true;
}
bool Fileid::SetFileid(const char* text, CharSet cs) { return text && SetFileid(FidString(text, cs)); }
bool Fileid::SetFileid(const wchar_t* text) { return text && SetFileid(FidString(text)); }

FidString Fileid::GetNameExt() const {
  FidString out = name_;
  if (ext_.IsInitialized()) {
    if (dot_ || ext_.HasValue()) out += L'.';
    out += ext_;
  }
  return out;
}

bool Fileid::SetPart(FidString& part, const FidString& value, bool valid) {
  if (!valid || !IsInitialized()) return false;
  FidString old = part;
  part = value;
  if (!Build()) {
    part = old;
    return false;
  }
  return true;
}

bool Fileid::SetDrive(const FidString& v) { return SetPart(drive_, v, IsValidDrive(v)); }
bool Fileid::SetPath(const FidString& v) { return SetPart(path_, v, IsValidPath(v, policy_)); }
bool Fileid::SetName(const FidString& v) { return SetPart(name_, v, IsValidName(v)); }
bool Fileid::SetExt(const FidString& v) { return SetPart(ext_, v, IsValidExt(v)); }

bool Fileid::SetNameExt(const FidString& v) {
  if (!IsInitialized() || !v.IsInitialized()) return false;
  Fileid parsed(v, policy_);
  if (!parsed.IsInitialized()) return false;
  FidString old_name = name_, old_ext = ext_;
  bool old_dot = dot_;
  name_ = parsed.name_;
  ext_ = parsed.ext_;
  dot_ = v.HasChar(L'.');
  if (!Build()) {
    name_ = old_name;
    ext_ = old_ext;
    dot_ = old_dot;
    return false;
  }
  return true;
}

bool Fileid::IsValidDrive(const FidString& d) { return d.IsInitialized() && QvSpecValidDrive(Wide(d)); }
bool Fileid::IsValidPath(const FidString& p, VLPaths policy) {
  return p.IsInitialized() && QvSpecValidPath(Wide(p), policy);
}
bool Fileid::IsValidName(const FidString& n) { return n.IsInitialized() && QvSpecValidName(Wide(n)); }
bool Fileid::IsValidExt(const FidString& e) { return e.IsInitialized() && QvSpecValidExt(Wide(e)); }
bool Fileid::IsValidFileid(const FidString& t, VLPaths policy) {
  return t.IsInitialized() && (policy != kVLPathsLimited || t.Length() <= kQvMaxLongPath);
}

bool Fileid::HasPotentialReservedName(const FidString& text) {
  for (const wchar_t* stem : {L"aux", L"con", L"com", L"lpt", L"nul", L"prn"})
    if (text.Contains(FidString(stem), kLocationAnywhere)) return true;
  return false;
}

bool Fileid::MatchPart(const FidString& pattern, const FidString& text) {
  return QvSpecMatchPart(Wide(pattern), Wide(text));
}

bool Fileid::FilespecMatches(const Fileid& pat) const {
  if (!pat.full_.IsInitialized()) return false;
  auto part_ok = [](const FidString& p, const FidString& mine) {
    if (!p.HasValue() || p == L"=") return true;
    if (HasWild(p)) return false;
    return p == mine;
  };
  return part_ok(pat.drive_, drive_) && part_ok(pat.path_, path_) && MatchPart(pat.name_, name_) &&
         MatchPart(pat.ext_, ext_);
}

bool Fileid::FilespecMatches(const FidString& pattern) const {
  return FilespecMatches(Fileid(pattern, policy_));
}

bool Fileid::SetToCurDriveAndDir() {
  FidString cwd;
  if (!QvGetDriveCurrentDir(0, cwd)) return false;
  cwd.AddTrailingBackslash();
  Fileid cur(cwd, policy_);
  if (!cur.IsInitialized() || !IsInitialized()) return false;
  FidString old_drive = drive_, old_path = path_;
  drive_ = cur.drive_;
  path_ = cur.path_;
  if (!Build()) {
    drive_ = old_drive;
    path_ = old_path;
    return false;
  }
  return true;
}

bool Fileid::SetToCurDrive() {
  Fileid cur(policy_);
  if (!cur.SetToCurDriveAndDir()) return false;
  return SetDrive(cur.drive_);
}

bool Fileid::SetToCurDir() {
  FidString cwd;
  if (!QvGetDriveCurrentDir(0, cwd)) return false;
  cwd.AddTrailingBackslash();
  Fileid cur(cwd, policy_);
  return cur.IsInitialized() && SetPath(cur.path_);
}

bool Fileid::SetToFullPathName() {
  if (!full_.HasValue()) return false;
  FidString full;
  if (!QvGetFullPathName(full_.Ucode(), full, nullptr)) return false;
  return SetFileid(full);
}

bool Fileid::LengthenPart(const FidString& search, FidString& part) const {
  FidString found;
  if (FirstFound(search, found)) part = found;
  return true;
}

bool Fileid::ConvertToLongName() {
  if (!IsInitialized()) return false;
  const bool wild = HasWild(name_) || HasWild(ext_);
  FidString result, search;
  WalkFolder(drive_, path_, result, search, [this](const FidString& spec, FidString& comp) {
    return LengthenPart(spec, comp);
  });
  FidString name_ext = GetNameExt();
  if (!wild && name_ext.HasValue()) LengthenPart(search + name_ext, name_ext);
  result += name_ext;
  return SetFileid(result);
}

bool convertToLongName(FidString& text) {
  Fileid f(text, kVLPathsLimited);
  if (!f.IsInitialized() || !f.ConvertToLongName()) return false;
  text = f.GetFileid();
  return true;
}

bool Fileid::MatchExistingCase() {
  if (!IsInitialized()) return false;
  FidString result, search;
  if (!WalkFolder(drive_, path_, result, search, [](const FidString& spec, FidString& comp) {
        return FirstFound(spec, comp);
      }))
    return false;
  if (name_.HasValue() || ext_.HasValue()) {
    FidString found;
    if (!FirstFound(full_, found)) return false;
    result += found;
  }
  return SetFileid(result);
}

bool Fileid::ConvertToShortName() {
  if (!IsInitialized()) return false;
  const bool wild = HasWild(name_) || HasWild(ext_);
  FidString text = full_;
  if (wild) {
    if (!path_.HasValue()) return false;
    text = drive_ + path_;
  }
  wchar_t buf[2048];
  unsigned int n = QvGetShortPathName(text.Ucode(), buf, 2048);
  if (n == 0) return false;
  if (n >= 2048) {
    _qvlib_assert(kUnit, __LINE__);
    return false;
  }
  FidString shortened(buf);
  shortened.Uppercase();
  if (wild) {
    shortened.AddTrailingBackslash();
    shortened += GetNameExt();
  }
  return SetFileid(shortened);
}

void Fileid::Msname(FidString& text) const {
  Fileid parsed(text, policy_);
  if (!parsed.IsInitialized()) {
    _qvlib_assert(kUnit, __LINE__);
    return;
  }
  std::wstring base, ext;
  for (wchar_t c : Wide(parsed.name_)) {
    if (base.size() == 8) break;
    if (c != L'.' && c != L' ') base += c;
  }
  for (wchar_t c : Wide(parsed.ext_)) {
    if (ext.size() == 3) break;
    if (c != L' ') ext += c;
  }
  std::wstring out = ext.empty() ? base : base + L"." + ext;
  for (wchar_t& c : out) {
    if (std::wstring_view(L"+,;<=>[]|").find(c) != std::wstring_view::npos) c = L'_';
    else if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  text = FidString(out);
}

bool Fileid::ShortenPart(const FidString& search, FidString& part) const {
  FidString found;
  if (FirstFound(search, found)) {
    found.Uppercase();  // the directory search's alternate name here
    part = found;
  } else {
    Msname(part);
  }
  return true;
}

bool Fileid::CreateShortName(FidString& out) const {
  if (!IsInitialized() || HasWild(name_) || HasWild(ext_)) return false;
  FidString result, search;
  WalkFolder(drive_, path_, result, search, [this](const FidString& spec, FidString& comp) {
    return ShortenPart(spec, comp);
  });
  FidString name_ext = GetNameExt();
  search += name_ext;
  ShortenPart(search, name_ext);
  result += name_ext;
  out = result;
  return true;
}

namespace {

bool ParseLoose(const FidString& s, QvSpecParts& parts) {
  return s.IsInitialized() && QvSpecParse(Wide(s), 0, parts);
}

}  // namespace

FidString FidGetDrive(const FidString& s) {
  QvSpecParts p;
  return ParseLoose(s, p) ? FidString(p.drive) : FidString();
}
FidString FidGetPath(const FidString& s) {
  QvSpecParts p;
  return ParseLoose(s, p) ? FidString(p.path) : FidString();
}
FidString FidGetName(const FidString& s) {
  QvSpecParts p;
  return ParseLoose(s, p) ? FidString(p.name) : FidString();
}
FidString FidGetExt(const FidString& s) {
  QvSpecParts p;
  return ParseLoose(s, p) ? FidString(p.ext) : FidString();
}
FidString FidGetNameExt(const FidString& s) {
  QvSpecParts p;
  return ParseLoose(s, p) ? FidString(QvSpecNameExt(p)) : FidString();
}
FidString FidGetPathWithBackslash(const FidString& s) {
  FidString p = FidGetPath(s);
  if (p.HasValue()) p.AddTrailingBackslash();
  return p;
}
FidString FidGetDrivePath(const FidString& s) { return FidGetDrive(s) + FidGetPath(s); }
FidString FidGetDrivePathWithBackslash(const FidString& s) {
  FidString out = FidGetDrive(s);
  FidString path = FidGetPath(s);
  if (path.HasValue()) {
    out += path;
    out.AddTrailingBackslash();
  }
  return out;
}
FidString FidGetRootPath(const FidString& s) {
  QvSpecParts p;
  if (!ParseLoose(s, p)) return FidString();
  FidString root(p.drive);
  root.AddTrailingBackslash();
  return root;
}
bool FidIsValidFileid(const FidString& s) {
  QvSpecParts p;
  return ParseLoose(s, p);
}
FidString& FidRemoveTrailingBackslash(FidString& s) { return s.RemoveTrailingBackslash(FidGetRootPath(s)); }
FidString& FidRemoveLastFolder(FidString& s) { return s.RemoveLastFolder(FidGetDrive(s)); }

}  // namespace QvLib

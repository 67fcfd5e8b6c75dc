// The archive factory: the extension tables, creation through the format registry, and the content
// examination of the classifier.
#include "QvArcLib/Core/QvArchiveFactory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

#include "QvArcLib/Core/QvAppAttributes.h"
#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Core/QvArcMessages.h"
#include "QvArcLib/Core/QvArchive.h"
#include "QvLib/Fileid.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

// Turns a file name into an archive type and the type into a new QvArchive. The constructor loads
// the extension table into maps, which AddFileExtension and RemoveFileExtension later keep in
// step. DetermineArchiveType consults these maps first and the content classifier second, and
// CreateInstance then needs both a registered creator and a supported type. Application attributes
// are kept per type and attached during creation, so SetAppAttributes has to run before
// CreateInstance for an archive to receive them.
QvAppAttributes::~QvAppAttributes() = default;

namespace {

// One known extension, in capitals and without the dot. alwaysProbe means that the content may
// overrule the extension when examination is asked for; isDefault marks the extension that stands
// for its type.
struct ExtensionRow {
  const char* ext;
  QvArcType type;
  bool alwaysProbe;
  bool isDefault;
};

// Several extensions may share a type, but at most one of them is the default: BZ, BZ2, TBZ and
// TBZ2 all mean bzip2, with BZ2 as default. The Uu and VDisk rows have no default.
constexpr ExtensionRow kExtensions[] = {
    {"7Z", kQvArcType7z, false, true},     {"B64", kQvArcTypeUu, false, false},
    {"BHX", kQvArcTypeUu, false, false},   {"BZ", kQvArcTypeBzip2, false, false},
    {"BZ2", kQvArcTypeBzip2, false, true}, {"CAB", kQvArcTypeCab, false, true},
    {"GZ", kQvArcTypeGzip, false, true},   {"HQX", kQvArcTypeUu, false, false},
    {"IMG", kQvArcTypeIso, false, false},  {"ISO", kQvArcTypeIso, false, true},
    {"LHA", kQvArcTypeLha, false, true},   {"LZH", kQvArcTypeLha, false, false},
    {"LZS", kQvArcTypeLha, false, false},  {"MIM", kQvArcTypeUu, false, false},
    {"MIME", kQvArcTypeUu, false, false},  {"RAR", kQvArcTypeRar, false, true},
    {"TAR", kQvArcTypeTar, false, true},   {"TAZ", kQvArcTypeZ, true, false},
    {"TBZ", kQvArcTypeBzip2, false, false}, {"TBZ2", kQvArcTypeBzip2, false, false},
    {"TGZ", kQvArcTypeGzip, false, false}, {"TXZ", kQvArcTypeXz, false, false},
    {"TZ", kQvArcTypeZ, true, false},      {"UU", kQvArcTypeUu, false, false},
    {"UUE", kQvArcTypeUu, false, false},   {"VHD", kQvArcTypeVDisk, false, false},
    {"VMDK", kQvArcTypeVDisk, false, false}, {"WMZ", kQvArcTypeZip, false, false},
    {"WSZ", kQvArcTypeZip, false, false},  {"XX", kQvArcTypeUu, false, false},
    {"XXE", kQvArcTypeUu, false, false},   {"XZ", kQvArcTypeXz, false, true},
    {"YFS", kQvArcTypeZip, false, false},  {"Z", kQvArcTypeZ, true, true},
    {"ZIP", kQvArcTypeZip, false, true},   {"ZIPX", kQvArcTypeZip, false, false},
};

// Message rows of the display names: types 1..10 use rows 0..9, 11 row 13, 12..14 rows 10..12.
int NameRow(QvArcType t) {
  if (t >= 1 && t <= 10) return t - 1;
  if (t == kQvArcTypeVDisk) return 13;
  if (t >= 12 && t <= 14) return t - 2;
  // Reached by 0 and by values outside 1 to 14, so an unknown type still gets a row.
  return 14;
}

}  // namespace

QvArchiveFactory::QvArchiveFactory() {
  QvInstallArcMessages();
  for (const ExtensionRow& r : kExtensions) {
    QvLib::FidString ext(r.ext);
    extensions_.emplace(ext, r.type);
    if (r.alwaysProbe) always_probe_.emplace(ext, r.type);
    type_extensions_.emplace(r.type, ext);
    // AddFileExtension does not write this map, so an extension added later does not become a
    // default.
    if (r.isDefault) default_extensions_.emplace(r.type, ext);
  }
}

// Answers null for a type without a creator, an unsupported type or a creator that throws.
// Otherwise the caller owns the new object, as the unique_ptr in IsExtensionCreatable shows.
QvArchive* QvArchiveFactory::CreateInstance(QvArcType type, const QvLib::FidString& archiveName) const {
  QvArchiveCreator create = QvArchiveFormatCreator(type);
  if (create == nullptr || !IsSupportedFormat(type)) return nullptr;
  QvArchive* archive = nullptr;
  try {
    archive = create(archiveName);
  } catch (...) {
    return nullptr;
  }
  if (archive == nullptr) return nullptr;
  // Attaching attributes is optional: if it throws, the archive is still returned, possibly
  // without them.
  try {
    QvAppAttributes* attributes = AppAttributes(type);
    if (attributes != nullptr) {
      // The attributes object is shared by the archives of its type, so each creation writes these
      // two fields again.
      attributes->defaultExtension = GetDefaultExtension(type);
      std::shared_ptr<QvArcSupportInfo> s = archive->SupportInfo();
      attributes->passwordCapable = s && (s->SupportsAddEncryptionPassword() || s->SupportsEncryptArchivePassword() ||
                                          s->SupportsExtractPassword() || s->SupportsFixPassword());
      archive->SetAppAttributes(attributes);
    }
  } catch (...) {
  }
  return archive;
}

// An extension that is not marked for probing settles the type, so the file need not exist yet and
// a new archive can be created this way.
QvArchive* QvArchiveFactory::CreateInstance(const QvLib::FidString& name) const {
  return CreateInstance(DetermineArchiveType(name, true), name);
}

// With examine set, "A.ZIP" answers Zip without opening the file, "A.Z" is examined first and
// answers Z only if the content is not recognised, and a name with an unknown extension depends on
// its content alone. Without examine, the extension decides or the answer is 0.
QvArcType QvArchiveFactory::DetermineArchiveType(const QvLib::FidString& name, bool examine) const {
  try {
    QvLib::Fileid id(name);
    if (!id.GetFileid().IsInitialized()) return kQvArcTypeNone;
    QvLib::FidString ext = id.GetExt();
    auto it = ext.HasValue() ? extensions_.find(ext) : extensions_.end();
    if (it != extensions_.end()) {
      if (!examine || always_probe_.find(ext) == always_probe_.end()) return it->second;
      QvArcType found = classifier_.DetermineArchiveTypeEx(id);
      return found != kQvArcTypeNone ? found : it->second;
    }
    return examine ? classifier_.DetermineArchiveTypeEx(id) : kQvArcTypeNone;
  } catch (...) {
    return kQvArcTypeNone;
  }
}

bool QvArchiveFactory::IsSupportedFormat(QvArcType t) const {
  // Cab, Iso, Lz and Uu (3, 5, 7, 10) are left out. A name ending in CAB is therefore still
  // determined as Cab, but CreateInstance answers null for it.
  switch (t) {
    case 1: case 2: case 4: case 6: case 8: case 9: case 11: case 12: case 13: case 14:
      return true;
    default:
      return false;
  }
}

bool QvArchiveFactory::IsSupportedFormat(const QvLib::FidString& name) const {
  return IsSupportedFormat(DetermineArchiveType(name, true));
}

QvLib::QvString QvArchiveFactory::NameOfFormat(QvArcType type, const QvLib::QvLocale& locale) const {
  return QvLib::QvMsg(NameRow(type), QvLib::kLibraryArchive).Render(locale);
}

QvLib::QvString QvArchiveFactory::NameOfFormat(const QvLib::FidString& name, const QvLib::QvLocale& locale) const {
  return NameOfFormat(DetermineArchiveType(name, true), locale);
}

// Empty for a type without a default row, such as Uu or VDisk, so callers have to expect an empty
// extension.
QvLib::FidString QvArchiveFactory::GetDefaultExtension(QvArcType type) const {
  auto it = default_extensions_.find(type);
  return it != default_extensions_.end() ? it->second : QvLib::FidString(L"");
}

int QvArchiveFactory::GetNumberOfExtensions(QvArcType type) const {
  return static_cast<int>(type_extensions_.count(type));
}

QvLib::FidString QvArchiveFactory::GetExtension(QvArcType type, int index) const {
  auto range = type_extensions_.equal_range(type);
  int i = 0;
  for (auto it = range.first; it != range.second; ++it, ++i)
    if (i == index) return it->second;
  // Reached when the index is negative or not below GetNumberOfExtensions(type).
  return QvLib::FidString(L"");
}

int QvArchiveFactory::GetNumberOfExtensions() const { return static_cast<int>(type_extensions_.size()); }

QvLib::FidString QvArchiveFactory::GetExtension(int index) const {
  // Checked first because advancing past the end of the map would be undefined behaviour.
  if (index < 0 || index >= GetNumberOfExtensions()) return QvLib::FidString(L"");
  auto it = type_extensions_.begin();
  std::advance(it, index);
  return it->second;
}

bool QvArchiveFactory::AddFileExtension(const QvLib::FidString& extension, QvArcType type, bool alwaysProbe) {
  // A known extension is refused even if the type differs; to move it to another type, remove it
  // first.
  if (!extension.HasValue() || extensions_.count(extension) != 0) return false;
  extensions_.emplace(extension, type);
  if (alwaysProbe) always_probe_.emplace(extension, type);
  type_extensions_.emplace(type, extension);
  return true;
}

bool QvArchiveFactory::RemoveFileExtension(const QvLib::FidString& extension) {
  auto it = extensions_.find(extension);
  if (it == extensions_.end()) return false;
  QvArcType type = it->second;
  auto def = default_extensions_.find(type);
  // The default extension of a type cannot be removed, which keeps GetDefaultExtension in step
  // with the lookup: ZIP is refused, ZIPX can go.
  if (def != default_extensions_.end() && def->second == extension) return false;
  extensions_.erase(it);
  always_probe_.erase(extension);
  auto range = type_extensions_.equal_range(type);
  for (auto e = range.first; e != range.second; ++e) {
    if (e->second == extension) {
      type_extensions_.erase(e);
      // The erase invalidates e, so the loop has to end before the increment.
      break;
    }
  }
  return true;
}

// Stores the pointer without taking ownership and hands back the one it replaces, or null the
// first time. Archives created earlier keep the pointer they were given.
QvAppAttributes* QvArchiveFactory::SetAppAttributes(QvAppAttributes* attributes, QvArcType type) {
  auto it = app_attributes_.find(type);
  if (it == app_attributes_.end()) {
    app_attributes_.emplace(type, attributes);
    return nullptr;
  }
  QvAppAttributes* previous = it->second;
  it->second = attributes;
  return previous;
}

QvAppAttributes* QvArchiveFactory::AppAttributes(QvArcType type) const {
  auto it = app_attributes_.find(type);
  return it != app_attributes_.end() ? it->second : nullptr;
}

QvAppAttributes* QvArchiveFactory::AppAttributes(const QvLib::FidString& name, bool examine) const {
  return AppAttributes(DetermineArchiveType(name, examine));
}

// Answers 0 when no archive object can be made for the extension, 2 when the format can add files
// but its attributes report that creation needs a prompt, and 1 otherwise.
int QvArchiveFactory::IsExtensionCreatable(const QvLib::FidString& extension, const QvLib::FidString& folder) const {
  try {
    // A unique name in the folder ("_QV" and six random characters) at which nothing exists yet.
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string templ;
    struct stat st;
    for (int attempt = 0;; ++attempt) {
      if (attempt == 100) return 0;
      templ = std::string(folder.Utf8()) + "/_QV";
      for (int i = 0; i < 6; ++i) templ += kChars[::random() % (sizeof kChars - 1)];
      // lstat does not follow links, so a dangling link also counts as a taken name. After 100
      // taken names the search gives up with 0.
      if (::lstat((templ + "." + extension.Utf8()).c_str(), &st) != 0) break;
    }
    QvLib::FidString path(templ.c_str());
    path += L".";
    path += extension;
    QvLib::Fileid id(path);
    if (!id.GetFileid().IsInitialized()) return 0;
    // Nothing exists at the path, so examination finds no type: Z falls back on its extension, and
    // an unknown extension ends as 0.
    std::unique_ptr<QvArchive> archive(CreateInstance(DetermineArchiveType(path, true), path));
    if (!archive) return 0;
    std::shared_ptr<QvArcSupportInfo> s = archive->SupportInfo();
    if (!s || !s->SupportsAddFiles()) return 1;
    QvAppAttributes* attributes = archive->AppAttributes();
    if (attributes == nullptr) return 1;
    return attributes->IsCreatableWithoutPrompt() ? 1 : 2;
  } catch (...) {
    return 0;
  }
}

}  // namespace QvArcLib

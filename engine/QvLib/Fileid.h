// Fileid: a file spec taken apart into drive, folder, name and extension, with the text they make.
//
// It parses a path once (QvFileSpecCore), checks each part against fixed limits (name and extension
// 256 characters; under policy 1 the folder and the whole text 1024), lets a caller replace one part
// and rebuilds the text, and matches a concrete name against a pattern spec (letters compared ignoring
// case, "=" or an empty pattern part matching any drive or folder). A spec that failed to parse has
// all five strings null; a failed setter leaves the file spec as it was. The operations that ask the file
// system (current folder, absolute, long, short and existing-case forms) are at the end.
//
// The path-part getters of file-name strings (FidGetDrive ...) parse a copy under policy 0 and answer
// an empty text for a null or unparsable one.
#pragma once

#include "QvLib/FidString.h"

namespace QvLib {

enum VLPaths : int32_t { kVLPathsNoLimit = 0, kVLPathsLimited = 1 };

class Fileid {
 public:
  Fileid() : Fileid(kVLPathsLimited) {}
  explicit Fileid(VLPaths policy);
  Fileid(const FidString& text, VLPaths policy = kVLPathsLimited);  // NOLINT: a name is a spec
  Fileid(const QvString& text, VLPaths policy = kVLPathsLimited);
  Fileid(const char* text, CharSet cs, VLPaths policy = kVLPathsLimited);
  Fileid(const wchar_t* text, VLPaths policy = kVLPathsLimited);
  Fileid(const Fileid&) = default;
  Fileid& operator=(const Fileid& other);
  ~Fileid() = default;

  void Swap(Fileid& other);
  void MakeEmpty();
  void MakeUninitialized();
  // Parses the text into this spec; on failure (and for a null text) nothing changes.
  bool SetFileid(const FidString& text);
  bool SetFileid(const char* text, CharSet cs);
  bool SetFileid(const wchar_t* text);

  bool IsInitialized() const { return full_.IsInitialized(); }
  const FidString& GetFileid() const { return full_; }
  const FidString& GetDrive() const { return drive_; }
  const FidString& GetPath() const { return path_; }
  const FidString& GetName() const { return name_; }
  const FidString& GetExt() const { return ext_; }
  bool HasDot() const { return dot_; }
  VLPaths GetPolicy() const { return policy_; }
  FidString GetNameExt() const;

  bool SetDrive(const FidString& drive);
  bool SetPath(const FidString& path);
  bool SetName(const FidString& name);
  bool SetExt(const FidString& ext);
  // Takes name and extension from the text parsed as a spec; dot exactly when the text holds a dot.
  bool SetNameExt(const FidString& name_ext);

  static bool IsValidDrive(const FidString& drive);
  static bool IsValidPath(const FidString& path, VLPaths policy);
  static bool IsValidName(const FidString& name);
  static bool IsValidExt(const FidString& ext);
  static bool IsValidFileid(const FidString& text, VLPaths policy);
  static bool HasInvalidChars(const FidString&) { return false; }
  static bool IsReservedName(const FidString&) { return false; }
  static bool HasPotentialReservedName(const FidString& text);
  static void CleanupFalseMemoryLeaks() {}

  // This spec (a concrete name) against a pattern spec.
  bool FilespecMatches(const Fileid& pattern) const;
  bool FilespecMatches(const FidString& pattern) const;
  static bool MatchPart(const FidString& pattern, const FidString& text);

  // The file system's view.
  bool SetToCurDriveAndDir();
  bool SetToCurDrive();
  bool SetToCurDir();
  bool SetToFullPathName();
  bool ConvertToLongName();
  bool LengthenPart(const FidString& search, FidString& part) const;
  bool ConvertToShortName();
  bool CreateShortName(FidString& out) const;
  bool ShortenPart(const FidString& search, FidString& part) const;
  // The 8.3 form of a name ("my file.name.html" -> "MYFILENA.HTM").
  void Msname(FidString& text) const;
  // Rebuilds the file spec with the case of each existing component; false when one does not exist.
  bool MatchExistingCase();

 private:
  bool Parse();
  bool Build();
  bool SetPart(FidString& part, const FidString& value, bool valid);

  FidString drive_;
  FidString path_;
  FidString name_;
  FidString ext_;
  bool dot_ = false;
  VLPaths policy_ = kVLPathsLimited;
  FidString full_;
};

// Parses the text under policy 1, makes it long and replaces it; false when either step fails.
bool convertToLongName(FidString& text);

// Path parts of a file-name string (policy 0; empty for a null or unparsable text).
FidString FidGetDrive(const FidString& s);
FidString FidGetPath(const FidString& s);
FidString FidGetName(const FidString& s);
FidString FidGetExt(const FidString& s);
FidString FidGetNameExt(const FidString& s);
FidString FidGetPathWithBackslash(const FidString& s);
FidString FidGetDrivePath(const FidString& s);
FidString FidGetDrivePathWithBackslash(const FidString& s);
// The drive with a trailing separator: "/" for no drive, "C:/" for "C:".
FidString FidGetRootPath(const FidString& s);
bool FidIsValidFileid(const FidString& s);
// Drops one trailing separator unless the text is its own root ("/" and "C:/" stay).
FidString& FidRemoveTrailingBackslash(FidString& s);
// Drops the last component, never the drive.
FidString& FidRemoveLastFolder(FidString& s);

}  // namespace QvLib

// Volume names of a split 7z archive: the first volume's name ends in a digit run of zeros and a final
// 1 ("x.7z.001") or in a letter run ending in "AA" ("x.AA"); the following names count on from there.
// InitName recognises a first-volume name; GetNextName gives the following one each call.
#pragma once

#include <string>

namespace QvArcLib {

class CSeqName {
 public:
  bool InitName(const std::wstring& name);
  std::wstring GetNextName();

  const std::wstring& UnchangedPart() const { return unchanged_; }
  const std::wstring& ChangedPart() const { return changed_; }
  bool LetterStyle() const { return letters_; }

 private:
  std::wstring unchanged_;
  std::wstring changed_;
  bool letters_ = false;
};

// The part number shown in the locate-volume prompt: the trailing digit run's value, else 1 plus the
// base-26 value of the trailing letter run (x.AA gives 1, x.BA 27); -1 when the name ends in neither.
// A letter run too long for 32 bits gives INT32_MAX.
int Qv7zVolumeNumber(const std::wstring& name);

}  // namespace QvArcLib

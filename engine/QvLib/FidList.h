// FidList: an ordered list of file names with a cursor, for volume names, names to add or extract and
// the paths handed to the trash. Singly linked; the cursor is the member last returned by Next, or
// none (before the first member).
#pragma once

#include <cstdint>

#include "QvLib/FidString.h"

namespace QvLib {

class FidList {
 public:
  struct FidMember {
    FidMember* next = nullptr;
    FidString name;
    explicit FidMember(const FidString& n) : name(n) {}
    virtual ~FidMember() = default;
  };

  FidList() = default;
  virtual ~FidList();
  FidList(const FidList&) = delete;
  FidList& operator=(const FidList&) = delete;

  bool MakeEmpty();
  // Both link a copy of the name and leave the cursor where it is; false only when memory runs out.
  bool AddToFront(const FidString& name);
  bool AddToBack(const FidString& name);
  // The next member after the cursor; false at the tail and for an empty list.
  bool Next(FidString& name);
  // Puts the cursor before the first member; answers whether the list holds any.
  bool ResetToBeginning();
  bool ReplaceCurrent(const FidString& name);
  // Removes the member under the cursor (the first one when the cursor is before it).
  bool RemoveCurrent();
  bool First(FidString& name) const;
  bool Last(FidString& name) const;
  bool IsEmpty() const { return head_ == nullptr; }
  uint32_t Size() const;

 private:
  FidMember* head_ = nullptr;
  FidMember* cursor_ = nullptr;
  FidMember* tail_ = nullptr;
};

}  // namespace QvLib

// The singly linked file-name list and its cursor.
#include "QvLib/FidList.h"

#include <new>

#include "QvLib/QvHooks.h"

namespace QvLib {

FidList::~FidList() { MakeEmpty(); }

bool FidList::MakeEmpty() {
  while (head_) {
    FidMember* next = head_->next;
    delete head_;
    head_ = next;
  }
  cursor_ = tail_ = nullptr;
  return true;
}

bool FidList::AddToFront(const FidString& name) {
  auto* m = new (std::nothrow) FidMember(name);
  if (!m) return false;
  m->next = head_;
  head_ = m;
  if (!tail_) tail_ = m;
  return true;
}

bool FidList::AddToBack(const FidString& name) {
  auto* m = new (std::nothrow) FidMember(name);
  if (!m) return false;
  if (tail_) {
    tail_->next = m;
  } else {
    if (head_) _qvlib_assert(L"src/QvLib/Src/FidList", __LINE__);
    head_ = m;
  }
  tail_ = m;
  return true;
}

bool FidList::Next(FidString& name) {
  if (!head_ || cursor_ == tail_) return false;
  cursor_ = cursor_ ? cursor_->next : head_;
  if (!cursor_) {
    _qvlib_assert(L"src/QvLib/Src/FidList", __LINE__);
    return false;
  }
  name = cursor_->name;
  return true;
}

bool FidList::ResetToBeginning() {
  if (!head_) return false;
  cursor_ = nullptr;
  return true;
}

bool FidList::ReplaceCurrent(const FidString& name) {
  if (!cursor_) return false;
  cursor_->name = name;
  return true;
}

bool FidList::RemoveCurrent() {
  if (!head_) return false;
  if (cursor_ && cursor_ != head_) {
    FidMember* prev = head_;
    while (prev && prev->next != cursor_) prev = prev->next;
    if (!prev) return false;
    prev->next = cursor_->next;
    if (tail_ == cursor_) tail_ = prev;
    delete cursor_;
    cursor_ = prev;
  } else {
    FidMember* old = head_;
    head_ = old->next;
    delete old;
    cursor_ = nullptr;
    if (!head_) tail_ = nullptr;
  }
  return true;
}

bool FidList::First(FidString& name) const {
  if (!head_) return false;
  name = head_->name;
  return true;
}

bool FidList::Last(FidString& name) const {
  if (!tail_) return false;
  name = tail_->name;
  return true;
}

uint32_t FidList::Size() const {
  uint32_t n = 0;
  for (FidMember* m = head_; m; m = m->next) ++n;
  return n;
}

}  // namespace QvLib

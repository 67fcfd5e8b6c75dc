// LhaLib and LhaList: the library objects owned by LhArchive and LhList, routing their hooks to the
// owner's virtual operations.
#pragma once

#include "QvArcLib/Lha/CLhaLib.h"
#include "QvArcLib/Lha/CLhaList.h"
#include "QvArcLib/Lha/LhArchive.h"

namespace QvArcLib {

// Connects the library's hooks to the owner's virtual operations, so subclasses of LhArchive and
// LhList can watch and stop the work. Calls go out through owner_, and a refusal comes back into
// the library as fatal_error or as a forced check_abort. Messages are logged to the owner before
// the base class acts on the error.
class LhaLib : public CLhaLib {
 public:
  explicit LhaLib(LhArchive* owner) : owner_(owner) {}
  bool start_indicator(const std::string& name, uint64_t size, const char* verb, int) override {
    // fatal_error does not return, so the library only ever sees true from this hook.
    if (!owner_->StartIndicator(name, size, verb)) fatal_error(120);
    return true;
  }
  bool finish_indicator(const std::string& name, const char* verb) override {
    if (!owner_->FinishIndicator(name, verb, 0)) fatal_error(120);
    return true;
  }
  bool finish_indicator2(const std::string& name, const char* verb, int ratio) override {
    if (!owner_->FinishIndicator(name, verb, ratio)) fatal_error(120);
    return true;
  }
  bool put_indicator(uint64_t n) override {
    if (!owner_->ProgressIndicator(n)) fatal_error(120);
    return true;
  }
  bool add_notification(const std::string& name) override {
    if (!owner_->PreAddNotification(name)) fatal_error(120);
    return true;
  }
  // A refusal is passed back to the caller instead of aborting.
  bool move_to_recycle(const std::string& name, bool folder) override { return owner_->MoveToRecycle(name, folder); }
  void warning(int n, const std::string& a1 = {}, const std::string& a2 = {}) override { Log(kLhWarning, n, a1, a2); }
  void message(int n, const std::string& a1 = {}, const std::string& a2 = {}) override { Log(kLhMessage, n, a1, a2); }
  void error(int n, const std::string& a1 = {}, const std::string& a2 = {}) override {
    Log(kLhError, n, a1, a2);
    CLhaLib::error(n);
  }
  [[noreturn]] void fatal_error(int n, const std::string& a1 = {}, const std::string& a2 = {}) override {
    // Logged first, because the base call does not return.
    Log(kLhFatal, n, a1, a2);
    CLhaLib::fatal_error(n);
  }
  bool check_abort(bool force) override {
    // With force set the owner is not asked. Either way the abort is recorded by the base call
    // with true, and the next line returns the base's own answer.
    if (force || owner_->CheckAbort()) CLhaLib::check_abort(true);
    return CLhaLib::check_abort(false);
  }

 private:
  void Log(LhErrorLevel level, int n, const std::string& a1, const std::string& a2) {
    try {
      owner_->MessageLog(level, n, std::to_string(n), a1, a2);
    } catch (...) {
    }
  }
  // Not owned: the owner holds this object and outlives it.
  LhArchive* owner_;
};

class LhaList : public CLhaList {
 public:
  explicit LhaList(LhList* owner) : owner_(owner) {}
  void warning(int n, const std::string& a1 = {}) override { Log(kLhWarning, n, a1); }
  void error(int n, const std::string& a1 = {}) override {
    Log(kLhError, n, a1);
    CLhaList::error(n);
  }
  bool check_abort(bool force) override {
    if (force || owner_->CheckAbort()) CLhaList::check_abort(true);
    return CLhaList::check_abort(false);
  }

 private:
  void Log(LhErrorLevel level, int n, const std::string& a1) {
    try {
      // The text argument is just the number in decimal, such as "12".
      owner_->MessageLog(level, n, std::to_string(n), a1);
    } catch (...) {
    }
  }
  LhList* owner_;
};

}  // namespace QvArcLib

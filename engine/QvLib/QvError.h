// Error records and exceptions: the two ways the engine reports failure.
//
// Functions that may fail take a QvErrorInfo& (an id and a level) and return a success flag; deeper
// code, above all the pipe and its codec nodes, throws one of the five QvError classes, whose class
// tells the level. Assigning a caught QvError to a QvErrorInfo records it, and ThrowException raises
// the matching class again, which is how a failure crosses from a node thread to the pipe's caller.
#pragma once

#include <cstdint>

namespace QvLib {

enum QvErrorLevel : int32_t {
  kQvLevelNone = 0,
  kQvLevelWarning = 10,
  kQvLevelCorrectable = 20,
  kQvLevelSevere = 30,
  kQvLevelFatal = 40,
};

// Base of the engine's exceptions. Not derived from std::exception on purpose: catch sites name it.
class QvError {
 public:
  explicit QvError(int id) : id_(id) {}
  QvError(const QvError&) = default;
  // Copies the id only; the target keeps its class and so its level.
  virtual QvError& operator=(const QvError& other) {
    if (this != &other) id_ = other.id_;
    return *this;
  }
  virtual ~QvError() = default;

  virtual bool IsFatal() const { return false; }
  virtual bool IsSevere() const { return false; }
  virtual bool IsCorrectable() const { return false; }
  virtual bool IsWarning() const { return false; }
  virtual bool IsNone() const { return false; }
  virtual int GetID() const { return id_; }
  virtual QvErrorLevel GetLevel() const = 0;
  [[noreturn]] virtual void ThrowException() const = 0;

 private:
  int id_;
};

#define QV_DECLARE_ERROR_CLASS(Name, Test, Level)                              \
  class Name : public QvError {                                                \
   public:                                                                     \
    explicit Name(int id) : QvError(id) {}                                     \
    ~Name() override = default;                                                \
    bool Test() const override { return true; }                                \
    QvErrorLevel GetLevel() const override { return Level; }                   \
    [[noreturn]] void ThrowException() const override { throw Name(GetID()); } \
  };

QV_DECLARE_ERROR_CLASS(QvNoError, IsNone, kQvLevelNone)
QV_DECLARE_ERROR_CLASS(QvWarning, IsWarning, kQvLevelWarning)
QV_DECLARE_ERROR_CLASS(QvCorrectableError, IsCorrectable, kQvLevelCorrectable)
QV_DECLARE_ERROR_CLASS(QvSevereError, IsSevere, kQvLevelSevere)
QV_DECLARE_ERROR_CLASS(QvFatalError, IsFatal, kQvLevelFatal)
#undef QV_DECLARE_ERROR_CLASS

// An error record: id 0 with level 0 is success. Both fields are public, as callers use them.
struct QvErrorInfo {
  int id = 0;
  QvErrorLevel level = kQvLevelNone;

  QvErrorInfo() = default;
  QvErrorInfo(int id_, QvErrorLevel level_) : id(id_), level(level_) {}
  QvErrorInfo(const QvErrorInfo&) = default;
  QvErrorInfo& operator=(const QvErrorInfo&) = default;
  QvErrorInfo(const QvError& e) : id(e.GetID()), level(e.GetLevel()) {}  // NOLINT: records a catch
  QvErrorInfo& operator=(const QvError& e) {
    id = e.GetID();
    level = e.GetLevel();
    return *this;
  }

  void SetLevel(QvErrorLevel l) { level = l; }
  void Swap(QvErrorInfo& other) {
    QvErrorInfo t = other;
    other = *this;
    *this = t;
  }
  bool Failed() const { return level >= kQvLevelCorrectable; }

  // Raises the class of the recorded level; any level that is not a failure level raises QvNoError 0.
  [[noreturn]] void ThrowException() const;
};

}  // namespace QvLib

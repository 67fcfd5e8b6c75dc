// Message queues: first-in-first-out lists of messages with their levels. Worker and pipeline threads
// add, the archive object's thread drains. QvThreadedMsgQueue takes one mutex for every operation
// (building the message included), so messages keep the order in which their adds took the lock.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"

namespace QvLib {

class QvMsgQueue {
 public:
  QvMsgQueue() = default;
  QvMsgQueue(const QvMsgQueue&) = delete;
  QvMsgQueue& operator=(const QvMsgQueue&) = delete;
  virtual ~QvMsgQueue() = default;

  // Appends a copy of the message; true.
  virtual bool AddToQueue(const QvMsg& msg, QvErrorLevel level);
  // The oldest entry (true), or false with both arguments unchanged when the queue is empty.
  virtual bool GetFromQueue(QvMsg& msg, QvErrorLevel& level);
  // The count is atomic, so reading it through this class while others add is safe.
  int Size() const { return count_.load(); }
  virtual void MakeEmpty();

  // Convenience forms: each builds one message and adds it at level 0.
  virtual bool AddMessage(int id, LibraryID lib);
  virtual bool AddMessage(int id, LibraryID lib, const wchar_t* s1, const wchar_t* s2 = nullptr,
                          const wchar_t* s3 = nullptr, const wchar_t* s4 = nullptr);
  virtual bool AddMessage(int id, LibraryID lib, short v, const wchar_t* format);
  virtual bool AddMessage(int id, LibraryID lib, unsigned short v, const wchar_t* format);
  virtual bool AddMessage(int id, LibraryID lib, int v, const wchar_t* format);
  virtual bool AddMessage(int id, LibraryID lib, unsigned int v, const wchar_t* format);
  virtual bool AddMessage(int id, LibraryID lib, long long v, const wchar_t* format);
  virtual bool AddMessage(int id, LibraryID lib, unsigned long long v, const wchar_t* format);

  template <class... A>
  bool AddLclMessage(int id, A... args) {
    return AddMessage(id, kLibraryLocal, args...);
  }
  template <class... A>
  bool AddArcMessage(int id, A... args) {
    return AddMessage(id, kLibraryArchive, args...);
  }

 protected:
  struct Entry {
    QvMsg msg;
    QvErrorLevel level;
  };
  std::deque<Entry> entries_;
  std::atomic<int> count_{0};
};

class QvThreadedMsgQueue : public QvMsgQueue {
 public:
  ~QvThreadedMsgQueue() override;
  bool AddToQueue(const QvMsg& msg, QvErrorLevel level) override;
  bool GetFromQueue(QvMsg& msg, QvErrorLevel& level) override;
  void MakeEmpty() override;
  bool AddMessage(int id, LibraryID lib) override;
  bool AddMessage(int id, LibraryID lib, const wchar_t* s1, const wchar_t* s2 = nullptr,
                  const wchar_t* s3 = nullptr, const wchar_t* s4 = nullptr) override;
  bool AddMessage(int id, LibraryID lib, short v, const wchar_t* format) override;
  bool AddMessage(int id, LibraryID lib, unsigned short v, const wchar_t* format) override;
  bool AddMessage(int id, LibraryID lib, int v, const wchar_t* format) override;
  bool AddMessage(int id, LibraryID lib, unsigned int v, const wchar_t* format) override;
  bool AddMessage(int id, LibraryID lib, long long v, const wchar_t* format) override;
  bool AddMessage(int id, LibraryID lib, unsigned long long v, const wchar_t* format) override;
  int Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_.load();
  }

 private:
  mutable std::mutex mutex_;
};

}  // namespace QvLib

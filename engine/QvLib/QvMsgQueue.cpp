// The message queues; the threaded queue wraps each base operation in its mutex.
#include "QvLib/QvMsgQueue.h"

namespace QvLib {

bool QvMsgQueue::AddToQueue(const QvMsg& msg, QvErrorLevel level) {
  entries_.push_back(Entry{msg, level});
  count_.fetch_add(1);
  return true;
}

bool QvMsgQueue::GetFromQueue(QvMsg& msg, QvErrorLevel& level) {
  if (entries_.empty()) return false;
  msg.Swap(entries_.front().msg);
  level = entries_.front().level;
  entries_.pop_front();
  count_.fetch_sub(1);
  return true;
}

void QvMsgQueue::MakeEmpty() {
  entries_.clear();
  count_.store(0);
}

bool QvMsgQueue::AddMessage(int id, LibraryID lib) { return AddToQueue(QvMsg(id, lib), kQvLevelNone); }

bool QvMsgQueue::AddMessage(int id, LibraryID lib, const wchar_t* s1, const wchar_t* s2, const wchar_t* s3,
                            const wchar_t* s4) {
  QvMsg m(id, lib, s1);  // the first text always, a null string when it is null
  for (const wchar_t* s : {s2, s3, s4})
    if (s != nullptr) m.AddStringParameter(s);
  return AddToQueue(m, kQvLevelNone);
}

#define QV_NUMBER_MESSAGE(T)                                                        \
  bool QvMsgQueue::AddMessage(int id, LibraryID lib, T v, const wchar_t* format) { \
    return AddToQueue(QvMsg(id, lib, v, format), kQvLevelNone);                     \
  }
QV_NUMBER_MESSAGE(short)
QV_NUMBER_MESSAGE(unsigned short)
QV_NUMBER_MESSAGE(int)
QV_NUMBER_MESSAGE(unsigned int)
QV_NUMBER_MESSAGE(long long)
QV_NUMBER_MESSAGE(unsigned long long)
#undef QV_NUMBER_MESSAGE

QvThreadedMsgQueue::~QvThreadedMsgQueue() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

bool QvThreadedMsgQueue::AddToQueue(const QvMsg& msg, QvErrorLevel level) {
  std::lock_guard<std::mutex> lock(mutex_);
  return QvMsgQueue::AddToQueue(msg, level);
}

bool QvThreadedMsgQueue::GetFromQueue(QvMsg& msg, QvErrorLevel& level) {
  std::lock_guard<std::mutex> lock(mutex_);
  return QvMsgQueue::GetFromQueue(msg, level);
}

void QvThreadedMsgQueue::MakeEmpty() {
  std::lock_guard<std::mutex> lock(mutex_);
  QvMsgQueue::MakeEmpty();
}

// The convenience forms build the message under the lock and add it with the base operation, so the
// mutex is taken once.
bool QvThreadedMsgQueue::AddMessage(int id, LibraryID lib) {
  std::lock_guard<std::mutex> lock(mutex_);
  return QvMsgQueue::AddToQueue(QvMsg(id, lib), kQvLevelNone);
}

bool QvThreadedMsgQueue::AddMessage(int id, LibraryID lib, const wchar_t* s1, const wchar_t* s2,
                                    const wchar_t* s3, const wchar_t* s4) {
  std::lock_guard<std::mutex> lock(mutex_);
  QvMsg m(id, lib, s1);
  for (const wchar_t* s : {s2, s3, s4})
    if (s != nullptr) m.AddStringParameter(s);
  return QvMsgQueue::AddToQueue(m, kQvLevelNone);
}

#define QV_NUMBER_MESSAGE(T)                                                                \
  bool QvThreadedMsgQueue::AddMessage(int id, LibraryID lib, T v, const wchar_t* format) { \
    std::lock_guard<std::mutex> lock(mutex_);                                               \
    return QvMsgQueue::AddToQueue(QvMsg(id, lib, v, format), kQvLevelNone);                 \
  }
QV_NUMBER_MESSAGE(short)
QV_NUMBER_MESSAGE(unsigned short)
QV_NUMBER_MESSAGE(int)
QV_NUMBER_MESSAGE(unsigned int)
QV_NUMBER_MESSAGE(long long)
QV_NUMBER_MESSAGE(unsigned long long)
#undef QV_NUMBER_MESSAGE

}  // namespace QvLib

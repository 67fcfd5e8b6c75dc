// Running a pipe: start the node threads, run the target, wait for all, rethrow the worst failure.
//
// A start failure (no thread can be created) ends the threads already started: the last one is
// interrupted, which shuts its input down and so stops each node upstream in turn; then all are waited
// for. A failed source start throws 7004, a failed link start 7005 at level 40.
#include "QvPipeLib/Pipe/QvPipe.h"

#include <memory>
#include <new>
#include <system_error>

#include "QvLib/QvHooks.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"
#include "QvPipeLib/Pipe/QvPipeThread.h"

namespace QvPipeLib {

using QvLib::QvErrorInfo;
using QvLib::QvFatalError;

void QvPipeErrorHandler::operator()(QvErrorInfo& error) {
  std::lock_guard lock(*m_pLock);
  if (error.level > m_pRecord->level) *m_pRecord = error;
}

QvPipe::QvPipe(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2, QvSourceNode& source)
    : m_pMsgQueue1(&queue1), m_pMsgQueue2(&queue2), m_pSource(&source) {}

QvPipe::QvPipe(QvSourceNode& source) : m_pSource(&source) {}

QvPipe::~QvPipe() = default;

bool QvPipe::AddNode(QvLinkNode& node) {
  QvDataStream* input = m_Links.empty() ? m_pSource->GetDataStream() : m_Links.back()->GetDataStream();
  node.SetSourceDataStream(input);
  m_Links.push_back(&node);
  return true;
}

bool QvPipe::SetTargetNode(QvTargetNode& target) {
  m_pTarget = &target;
  return true;
}

QvErrorInfo QvPipe::ErrorRecord() const {
  std::lock_guard lock(m_Lock);
  return m_Error;
}

void QvPipe::ThrowIfErrorIndicated() const {
  QvErrorInfo record = ErrorRecord();
  if (record.level != 0 && record.id != 7003) record.ThrowException();
}

namespace {

// Ends started threads after a failed start: interrupt the last, then wait for all, last first.
void EndStarted(std::vector<std::shared_ptr<QvNodeTask>>& tasks) {
  if (!tasks.empty()) tasks.back()->Interrupt();
  for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) (*it)->Wait();
  tasks.clear();
}

}  // namespace

bool QvPipe::Execute(QvUICallBack& callback) {
  if (m_pTarget == nullptr) {
    _qvlib_assert(L"src/QvPipeLib/Src/QvPipe", 118);
    throw QvFatalError(7030);
  }
  m_pTarget->SetSourceDataStream(m_Links.empty() ? m_pSource->GetDataStream() : m_Links.back()->GetDataStream());

  QvPipeErrorHandler handler(&m_Error, &m_Lock);
  std::vector<std::unique_ptr<QvPipeThread>> works;
  std::vector<std::shared_ptr<QvNodeTask>> tasks;
  QvNodeThreadPool& pool = QvNodeThreadPool::Instance();
  try {
    works.reserve(m_Links.size() + 1);
    tasks.reserve(m_Links.size() + 1);
    works.push_back(std::make_unique<QvPipeThread>(m_pSource, &handler));
    for (QvLinkNode* link : m_Links) works.push_back(std::make_unique<QvPipeThread>(link, &handler));
  } catch (const std::bad_alloc&) {
    throw QvFatalError(7004);
  }

  try {
    QvPipeThread* work = works[0].get();
    tasks.push_back(pool.Start([work] { (*work)(); }));
  } catch (...) {
    throw QvFatalError(7004);
  }
  for (size_t i = 1; i < works.size(); ++i) {
    try {
      QvPipeThread* work = works[i].get();
      tasks.push_back(pool.Start([work] { (*work)(); }));
    } catch (...) {
      EndStarted(tasks);
      {
        std::lock_guard lock(m_Lock);
        m_Error = QvErrorInfo(7005, QvLib::kQvLevelFatal);
      }
      throw QvFatalError(7005);
    }
  }

  m_pTarget->SetUICallback(&callback);
  QvPipeThread targetWork(m_pTarget, &handler);
  targetWork();

  for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) (*it)->Wait();
  tasks.clear();

  ThrowIfErrorIndicated();
  return true;
}

bool QvPipe::ExecuteInline(QvUICallBack& callback) {
  if (m_pTarget == nullptr) {
    _qvlib_assert(L"src/QvPipeLib/Src/QvPipe", 118);
    throw QvFatalError(7030);
  }
  m_pTarget->SetSourceDataStream(m_Links.empty() ? m_pSource->GetDataStream() : m_Links.back()->GetDataStream());
  QvPipeErrorHandler handler(&m_Error, &m_Lock);
  std::vector<QvDataStream*> streams;
  streams.reserve(m_Links.size() + 1);
  streams.push_back(m_pSource->GetDataStream());
  for (QvLinkNode* link : m_Links) streams.push_back(link->GetDataStream());
  for (QvDataStream* s : streams) s->SetInline(true);
  struct Restore {
    std::vector<QvDataStream*>& streams;
    ~Restore() {
      for (QvDataStream* s : streams) s->SetInline(false);
    }
  } restore{streams};
  // Each node reads what the one before it left in its stream; a failure travels down the streams
  // as it does between threads.
  QvPipeThread(m_pSource, &handler)();
  for (QvLinkNode* link : m_Links) QvPipeThread(link, &handler)();
  m_pTarget->SetUICallback(&callback);
  QvPipeThread(m_pTarget, &handler)();
  ThrowIfErrorIndicated();
  return true;
}

}  // namespace QvPipeLib

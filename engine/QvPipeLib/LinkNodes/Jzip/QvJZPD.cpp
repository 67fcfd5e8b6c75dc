// The decoder's parser with its decoding thread (see QvJZPD.h).
#include "QvPipeLib/LinkNodes/Jzip/QvJZPD.h"

#include "QvPipeLib/LinkNodes/Jzip/QvJunzip.h"

namespace QvPipeLib {

namespace {

// Decodes scan slices on a worker thread while the parser goes on. ReadSlice queues jobs and
// starts the thread with the first, Work decodes them in order into the caller's blocks, and
// AwaitRows or a ReadSlice with null blocks waits for results and rethrows a worker's failure. The
// models live from DecompressScan to Release, which must follow Stop because the worker uses them.
int RefillCB(void* decoder) { return static_cast<QvJZPD*>(decoder)->RefillWindow(); }

}  // namespace

int QvJZPD::RefillWindow() {
  ReturnWindow();
  unsigned char* p;
  unsigned long n = m_pOwner->PeekInput(p);
  m_pWindowStart = p;
  // The first byte is the return value, so the window begins at the second.
  m_Window.pos = p + 1;
  m_Window.end = p + n;
  return p[0];
}

void QvJZPD::ReturnWindow() {
  // The distance includes the byte RefillWindow answered; unread bytes stay in the input for the
  // next reader.
  if (m_pWindowStart != nullptr) m_pOwner->SkipInput(static_cast<unsigned long>(m_Window.pos - m_pWindowStart));
  m_pWindowStart = nullptr;
  m_Window = {};
}

QvJZPD::~QvJZPD() {
  Stop();
  Release();
}

void QvJZPD::Release() {
  for (auto*& m : m_pModels) {
    if (m != nullptr) DecodeTerm(m);
    m = nullptr;
  }
}

int QvJZPD::DecompressScan() {
  for (int i = 0; i < ScanComponents(); ++i) {
    m_pModels[i] = DecodeInit(QuantTable(i), QueryCompBlocks(i), &RefillCB, this, &m_Window);
    if (m_pModels[i] == nullptr) {
      Release();
      return 6;
    }
  }
  int r;
  try {
    r = EncodeScan();
  } catch (...) {
    Stop();
    // Dropped so that a worker's failure doesn't resurface in a later scan.
    m_Error = nullptr;
    Release();
    throw;
  }
  Release();
  return r;
}

void QvJZPD::Stop() {
  if (!m_Thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The worker leaves only when the queue is empty, so jobs already queued are still decoded.
    m_bNoMore = true;
  }
  m_Ready.notify_all();
  m_Thread.join();
}

void QvJZPD::Join() {
  Stop();
  m_Jobs.clear();
  if (m_Error) {
    std::exception_ptr e = m_Error;
    m_Error = nullptr;
    std::rethrow_exception(e);
  }
}

void QvJZPD::ReadSlice(int nComp, int slots, int rows, int* vSamp, int unitsPerRow, int* hSamp, _BLK* blocks) {
  if (blocks == nullptr) {
    Join();
    return;
  }
  Job job{nComp, slots, rows, unitsPerRow, {}, {}, blocks};
  for (int i = 0; i < nComp; ++i) {
    job.v[i] = vSamp[i];
    job.h[i] = hSamp[i];
  }
  // A worker that failed stays joinable until Stop, so later slices just queue and Join discards
  // them.
  bool start = !m_Thread.joinable();
  if (start) {
    m_i64RowsDone = 0;
    m_bNoMore = false;
    m_Error = nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Jobs.push_back(job);
  }
  m_Ready.notify_all();
  if (start) m_Thread = std::thread([this] { Work(); });
}

void QvJZPD::AwaitRows(int64_t rows) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Ready.wait(lock, [&] { return m_i64RowsDone >= rows || m_Error != nullptr; });
  // Tested before the error, so rows finished ahead of a failure are still delivered.
  if (m_i64RowsDone >= rows) return;
  std::exception_ptr e = m_Error;
  m_Error = nullptr;
  std::rethrow_exception(e);
}

void QvJZPD::Work() {
  try {
    int64_t first = 0;  // scan rows of the slices before this one
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Ready.wait(lock, [&] { return !m_Jobs.empty() || m_bNoMore; });
        if (m_Jobs.empty()) break;
        job = m_Jobs.front();
        m_Jobs.pop_front();
      }
      for (int i = 0; i < job.nComp; ++i) {
        acModel* m = m_pModels[i];
        DecodeSetup(m);
        // The components go one after the other; a unit row is ready once the last one has it.
        bool last = i == job.nComp - 1;
        QvForCompBlocks(
            job.nComp, job.slots, job.rows, job.v, job.units, job.h, i,
            [&](int64_t slot) { QvPipeLib::DecodeBlock(m, job.blocks[slot].c); },
            [&](int o) {
              if (!last) return;
              {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // With 8 rows in earlier slices, o = 2 gives 11 rows done.
                m_i64RowsDone = first + o + 1;
              }
              m_Ready.notify_all();
            });
        DecodeFlush(m);
      }
      first += job.rows;
    }
    // Gives back the unread bytes before the thread ends, so after Join the parser resumes right
    // behind the coded data.
    ReturnWindow();
  } catch (...) {
    m_pWindowStart = nullptr;
    m_Window = {};
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      // An exception leaving the thread function would end the process, so it is kept for the
      // waiting thread.
      m_Error = std::current_exception();
    }
    m_Ready.notify_all();
  }
}

}  // namespace QvPipeLib

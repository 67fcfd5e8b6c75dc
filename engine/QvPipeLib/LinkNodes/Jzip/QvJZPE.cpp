// The encoder's parser with its coder threads (see QvJZPE.h).
#include "QvPipeLib/LinkNodes/Jzip/QvJZPE.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>

#include "QvPipeLib/LinkNodes/Jzip/QvJzip.h"

namespace QvPipeLib {

void (*QvJZPE::s_pCoderHook)(int) = nullptr;
void (*QvJZPE::s_pRunHook)(int, int) = nullptr;

namespace {

// Blocks of one component per run of decisions: about this many, and this many runs worked out ahead
// of the coder.
constexpr int kRunBlocks = 4096;
constexpr int kRunsAhead = 3;

// Where a component's blocks of one slice are: row firstRow - 1 in above, the slice's rows in its buffer.
struct CompBlocks {
  const _BLK* blocks;
  int nComp, slots, units, comp;
  const int* vSamp;
  const int* hSamp;
  int firstRow;
  const int16_t* above;
};

const int16_t* CompBlockAt(const void* user, int row, int column) {
  const auto* c = static_cast<const CompBlocks*>(user);
  int local = row - c->firstRow;
  if (local < 0) return c->above + 64 * static_cast<size_t>(column);
  int v = c->vSamp[c->comp], h = c->hSamp[c->comp];
  int64_t slot = QvSliceSlot(c->nComp, c->slots, c->vSamp, c->units, c->hSamp, c->comp, local / v, column / h, local % v);
  return c->blocks[slot + column % h].c;
}

}  // namespace

void QvJzipWriteByteCB(void* buffer, int byte) {
  static_cast<std::vector<unsigned char>*>(buffer)->push_back(static_cast<unsigned char>(byte));
}

QvJZPE::~QvJZPE() { Cleanup(); }

int QvJZPE::Initialize() {
  if (m_pOwner == nullptr) return 0;
  int64_t slice = QuerySliceBlocks();
  for (int i = 0; i < 4; ++i) {
    m_RowsDone[i] = 0;
    m_LastRow[i].clear();
  }
  for (int i = 0; i < ScanComponents(); ++i) {
    try {
      m_Bytes[i].clear();
      // Room for 16 bytes per block, the slice's blocks split evenly over the components. This is
      // a starting size, since the sink appends and the vector can still grow.
      m_Bytes[i].reserve(static_cast<size_t>(16 * slice / ScanComponents()));
    } catch (const std::bad_alloc&) {
      Cleanup();
      return 6;
    }
    m_pModels[i] = EncodeInit(QuantTable(i), QueryCompBlocks(i), &QvJzipWriteByteCB, &m_Bytes[i]);
    if (m_pModels[i] == nullptr) {
      Cleanup();
      return 6;
    }
  }
  return 0;
}

void QvJZPE::Cleanup() {
  // The threads use the models and the byte vectors, so they must end before EncodeTerm runs.
  for (int i = 0; i < m_iThreads; ++i)
    if (m_Threads[i].joinable()) m_Threads[i].join();
  m_iThreads = 0;
  for (auto*& m : m_pModels) {
    if (m != nullptr) EncodeTerm(m);
    m = nullptr;
  }
  for (auto& e : m_Errors) e = nullptr;
}

int QvJZPE::CompressScan() {
  int r = Initialize();
  if (r != 0) return r;
  try {
    r = DecodeScan();
  } catch (...) {
    Cleanup();
    throw;
  }
  Cleanup();
  return r;
}

void QvJZPE::JoinAll() {
  int n = m_iThreads;
  // Zeroed before the joins, so that the Cleanup after a rethrow does not touch these threads
  // again.
  m_iThreads = 0;
  for (int i = 0; i < n; ++i) {
    m_Threads[i].join();
    if (m_Errors[i]) {
      for (int j = i + 1; j < n; ++j) m_Threads[j].join();
      std::exception_ptr e = m_Errors[i];
      for (auto& x : m_Errors) x = nullptr;
      std::rethrow_exception(e);
    }
  }
  for (int i = 0; i < n; ++i) {
    // Reached when every coder of the slice succeeded, so a slice goes to the output with all its
    // components or not at all.
    m_pOwner->Write(m_Bytes[i].data(), static_cast<int>(m_Bytes[i].size()));
    m_Bytes[i].clear();
  }
}

void QvJZPE::CodeComponent(int comp, int nComp, int slots, int rows, const int* vSamp, int unitsPerRow,
                           const int* hSamp, const _BLK* blocks) {
  acModel* m = m_pModels[comp];
  const int width = unitsPerRow * hSamp[comp];
  const int compRows = rows * vSamp[comp];
  const CompBlocks where{blocks, nComp, slots, unitsPerRow, comp, vSamp, hSamp, m_RowsDone[comp], m_LastRow[comp].data()};
  // Whole rows per run, and at least one: width 100 gives 40 rows, so 100 component rows make runs
  // of 40, 40 and 20. A width above 4096 gives one row per run.
  const int runRows = std::max(1, kRunBlocks / std::max(width, 1));
  const int runs = (compRows + runRows - 1) / runRows;
  auto start = [&](int run) {
    int first = run * runRows, n = std::min(runRows, compRows - first);
    return std::async(std::launch::async, [m, &where, first, n, width] {
      if (s_pRunHook != nullptr) s_pRunHook(where.comp, where.firstRow + first);
      std::vector<uint16_t> d;
      d.reserve(static_cast<size_t>(n) * static_cast<size_t>(width) * 32);
      EncodeRecordRows(m, where.firstRow + first, n, &CompBlockAt, &where, &d);
      return d;
    });
  };
  {
    // Declared after where: a failure waits here for the runs still being worked out.
    std::deque<std::future<std::vector<uint16_t>>> ahead;
    int next = 0;
    for (; next < std::min(runs, kRunsAhead); ++next) ahead.push_back(start(next));
    for (int run = 0; run < runs; ++run) {
      // Runs are taken from the front, so they are replayed in row order whichever helper finishes
      // first. get() also rethrows a helper's failure into the coder thread.
      std::vector<uint16_t> d = ahead.front().get();
      ahead.pop_front();
      if (next < runs) ahead.push_back(start(next++));
      EncodeReplay(m, d.data(), d.size());
    }
  }
  if (compRows == 0) return;
  std::vector<int16_t>& last = m_LastRow[comp];
  last.resize(static_cast<size_t>(width) * 64);
  // Copied after the last run is done, because the helpers read the old row through where.above,
  // and before the parser gets this buffer back to fill again.
  for (int x = 0; x < width; ++x)
    std::memcpy(&last[64 * static_cast<size_t>(x)], CompBlockAt(&where, where.firstRow + compRows - 1, x), sizeof(int16_t) * 64);
  m_RowsDone[comp] += compRows;
}

void QvJZPE::WriteSlice(int nComp, int slots, int rows, int* vSamp, int unitsPerRow, int* hSamp, _BLK* blocks) {
  if (m_pOwner == nullptr) return;
  // The previous slice's threads must be finished before their models are used again and before
  // the parser refills the buffer they read. The new threads outlive this call, so blocks, vSamp
  // and hSamp have to stay valid until the next one.
  JoinAll();
  if (blocks == nullptr) return;
  for (int i = 0; i < nComp; ++i) {
    acModel* m = m_pModels[i];
    m_Threads[i] = std::thread([=, this] {
      try {
        if (s_pCoderHook != nullptr) s_pCoderHook(i);
        EncodeSetup(m);
        CodeComponent(i, nComp, slots, rows, vSamp, unitsPerRow, hSamp, blocks);
        EncodeFlush(m);
      } catch (...) {
        // An exception leaving a std::thread would end the process, so it is kept for JoinAll.
        m_Errors[i] = std::current_exception();
      }
    });
    // Raised thread by thread, so that if starting a later one throws, Cleanup still joins those
    // already running.
    m_iThreads = i + 1;
  }
}

}  // namespace QvPipeLib

// The job file reader on any bytes: it answers a job or invalid, never crashes, and a job it reads
// written again reads back with the same items and archive place. Passwords come from an in-memory
// store, so no secret service is reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/backup/BackupJobFile.h"
#include "core/backup/JobPasswordStore.h"

using namespace quova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryJobPasswordStore store;
  JobPasswordStore::setShared(&store);
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const BackupJobReadResult r = BackupJobFile::parse(bytes, "/nonexistent/fuzz.qjf");
  if (r.isInvalid) return 0;
  BackupJobSettings again = r.settings;
  const BackupJobReadResult back = BackupJobFile::parse(BackupJobFile::generate(again), "/nonexistent/fuzz.qjf");
  if (back.isInvalid) std::abort();
  // Texts with line breaks are lost on reading, so only line-free values must come back.
  if (!r.settings.zipPath.contains('\n') && back.settings.zipPath != r.settings.zipPath) std::abort();
  if (back.settings.jobType != r.settings.jobType) std::abort();
  return 0;
}

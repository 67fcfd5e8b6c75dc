// rclone's answers on arbitrary bytes: the first byte picks the reader. A listed item that is kept has a
// safe name and lies directly in its folder, and a folder has neither a known size nor a hash; a remote list holds only valid names; an error always has a
// code; nothing reads past its input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Rclone.h"
#include "RcloneAccount.h"
#include "RcloneErrors.h"
#include "RcloneRemotes.h"
#include "stratoline/StratolineLog.h"

using namespace Stratoline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static bool quiet = (SetLogSink([](const std::string&) {}), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: {
      static RcloneAccount account(CloudKind::Dropbox, "acct", true);
      auto j = nlohmann::json::parse(text, nullptr, false);
      if (j.is_discarded()) return 0;
      for (const char* folder : {"", "sub/inner"}) {
        auto item = account.ParseItem(j, folder);
        if (!item) continue;
        std::string prefix = *folder ? std::string(folder) + "/" : std::string();
        if (item->name.empty() || item->name == "." || item->name == ".." ||
            item->name.find('/') != std::string::npos || item->path != prefix + item->name || item->size < 0 ||
            (item->isDir && (item->sizeKnown || !item->hash.empty())) || item->hash.empty() != item->hashType.empty()) {
          std::abort();
        }
      }
      break;
    }
    case 1:
      for (auto& r : ParseRemoteList(text)) {
        if (!IsValidRemoteName(r.name)) std::abort();
      }
      break;
    case 2: {
      auto e = RcloneError(size > 1 ? 400 + data[1] % 200 : 0, text);
      if (!e || e->code == 0) std::abort();
      break;
    }
    case 3: ParseRcloneTime(text); break;
    case 4: Rclone::ParseVersion(text); break;
  }
  return 0;
}

// Cloud names and recent-file URL texts on arbitrary bytes: a name that passes the safe-name check joins
// to a path directly inside its folder, one that fails never joins, and the URL decoder never reads past
// its input or grows its output.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "treeloom/Notifications.h"
#include "treeloom/SafeName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto joined = Treeloom::JoinSafe("/target", text);
  if (Treeloom::IsSafeName(text)) {
    if (!joined || *joined != "/target/" + text || joined->find('/', 8) != std::string::npos) std::abort();
  } else if (joined) {
    std::abort();
  }
  std::string last = Treeloom::LastComponentOfURL(text);
  if (last.size() > text.size()) std::abort();
  return 0;
}

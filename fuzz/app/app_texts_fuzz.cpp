// Feeds one of the application's text parsers, chosen by the first byte: the message line a second
// start sends to the running instance, a strings table, or a desktop entry's Exec line expanded for two
// files. Each must end without a crash or an unbounded result.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "platform/DesktopApplications.h"
#include "platform/InstanceChannel.h"
#include "platform/StringsTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  switch (data[0] % 3) {
    case 0: {
      const auto m = quova::InstanceMessage::decode(bytes);
      if (m) (void)m->absolutePaths();
      break;
    }
    case 1:
      (void)quova::StringsTable::parse(bytes);
      break;
    default: {
      quova::DesktopEntry e;
      e.exec = QString::fromUtf8(bytes);
      e.name = "n";
      e.icon = "i";
      const QStringList args = quova::DesktopApplications::commandLine(e, QStringList{"/a b", "/c%d"});
      if (args.size() > bytes.size() * 2 + 8) __builtin_trap();
      break;
    }
  }
  return 0;
}

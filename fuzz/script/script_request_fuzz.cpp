// Feeds a script request to its readers: an even first byte reads the rest as the instance message
// line (its script object through the bounded JSON reader, and a request read back must read the same
// again), an odd one as a command line of NUL-separated words. Each must end without a crash.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QList>

#include "platform/InstanceChannel.h"
#include "program/script/ScriptRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  if (data[0] % 2 == 0) {
    const auto m = quova::InstanceMessage::decode(bytes);
    if (!m) return 0;
    const auto r = quova::ScriptRequest::fromJson(m->script);
    if (!r) return 0;
    const auto again = quova::ScriptRequest::fromJson(r->toJson());
    if (!again || again->command != r->command || again->keys != r->keys) __builtin_trap();
  } else {
    QStringList words;
    for (const QByteArray& w : bytes.split('\0')) words << QString::fromUtf8(w);
    const auto line = quova::ScriptCommandLine::parse(words, "/caller");
    if (line.usageError.isEmpty() && quova::ScriptRequest::spec(line.request.command) == nullptr) __builtin_trap();
  }
  return 0;
}

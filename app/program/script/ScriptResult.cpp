// The answer's JSON form: {"status": N, "error": "error N: TEXT", "out": [lines]}.
#include "program/script/ScriptResult.h"

#include <QJsonArray>

namespace quova {

QJsonObject ScriptResult::toJson() const {
  QJsonObject o{{"status", status}, {"out", QJsonArray::fromStringList(lines)}};
  if (status != Ok) o.insert("error", status == Usage ? errorString : errorLine());
  return o;
}

ScriptResult ScriptResult::fromJson(const QJsonObject& o) {
  ScriptResult r;
  r.status = o.value("status").toInt(Failed);
  for (const QJsonValue& v : o.value("out").toArray()) r.lines << v.toString();
  r.errorString = o.value("error").toString();
  return r;
}

}  // namespace quova

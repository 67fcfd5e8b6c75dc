// A locked map; transformers are used on the main thread but may be registered before it runs.
#include "platform/ValueTransformers.h"

#include <QMap>
#include <mutex>

namespace quova::ValueTransformers {
namespace {

std::mutex g_mutex;
QMap<QString, Transformer>& registry() {
  static QMap<QString, Transformer> map;
  return map;
}

}  // namespace

void setValueTransformer(const QString& name, Transformer transformer) {
  std::lock_guard lock(g_mutex);
  registry()[name] = std::move(transformer);
}

Transformer valueTransformerForName(const QString& name) {
  std::lock_guard lock(g_mutex);
  return registry().value(name);
}

QStringList registeredNames() {
  std::lock_guard lock(g_mutex);
  return registry().keys();
}

}  // namespace quova::ValueTransformers

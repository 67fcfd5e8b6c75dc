// Value transformers registered by name, for the windows' bindings: a name gives a function from an input
// value to an output value.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace quova::ValueTransformers {

using Transformer = std::function<QVariant(const QVariant&)>;

void setValueTransformer(const QString& name, Transformer transformer);
// Null when nothing is registered under the name.
Transformer valueTransformerForName(const QString& name);
QStringList registeredNames();

}  // namespace quova::ValueTransformers

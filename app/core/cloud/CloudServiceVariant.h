// A cloud service object carried as the object of a notification (QVariant).
#pragma once

#include <QMetaType>
#include <QVariant>
#include <memory>

#include "stratoline/CloudService.h"

namespace quova {
using CloudServicePtr = std::shared_ptr<Stratoline::CloudService>;

inline QVariant ServiceVariant(const CloudServicePtr& service) { return QVariant::fromValue(service); }
inline CloudServicePtr ServiceOf(const QVariant& v) { return v.value<CloudServicePtr>(); }
}  // namespace quova

Q_DECLARE_METATYPE(quova::CloudServicePtr)

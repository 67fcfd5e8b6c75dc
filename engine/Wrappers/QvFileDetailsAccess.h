// The engine's own access to the record inside a public QvFileDetails (the archive object fills it).
#pragma once

#include "QvArcLib/Core/QvFileDetails.h"
#include "qvengine/QvFileDetails.h"

struct QvFileDetailsAccess {
  // The record; the cached name is dropped, as the caller is about to change it.
  static QvArcLib::QvFileDetails& Record(QvFileDetails& details) {
    details.cached_name_.reset();
    return *details.core_;
  }
  static const QvArcLib::QvFileDetails& Record(const QvFileDetails& details) { return *details.core_; }
};

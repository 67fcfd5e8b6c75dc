// Copies an option container into the engine's option object of the same operation: first every set
// property through its row's setter, then the container's lists of files. The engine's setters check
// each value against the format's capabilities and throw QvLib::QvFatalError 1 when one is refused;
// the archive object turns that into a failed operation.
#pragma once

#include "QvArcLib/Core/QvArcOptions.h"
#include "qvengine/QvArcOptions.h"

struct QvOptionApplier {
  static void Apply(const QvArcAddOptions& from, QvArcLib::QvArcAddOptions& to);
  static void Apply(const QvArcDeleteOptions& from, QvArcLib::QvArcDeleteOptions& to);
  static void Apply(const QvArcRenameOptions& from, QvArcLib::QvArcRenameOptions& to);
  static void Apply(const QvArcExtractOptions& from, QvArcLib::QvArcExtractOptions& to);
  static void Apply(const QvArcTestOptions& from, QvArcLib::QvArcTestOptions& to);
  static void Apply(const QvArcEncryptOptions& from, QvArcLib::QvArcEncryptOptions& to);
};

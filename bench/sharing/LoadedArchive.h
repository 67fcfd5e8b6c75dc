// What the sharing benchmarks that work on an open archive share: the document read and loaded as a
// window would have it, the main loop running meanwhile.
#pragma once

#include <QString>
#include <cstdio>
#include <memory>

#include "../window/MainLoopProbe.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"

namespace quova::bench {

// Whether the Zip archive loaded into the document; says why not.
inline bool loadArchive(QXZipArchive& doc, const QString& zip) {
  doc.readFromFile(zip, "zip", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  doc.performOperation(load);
  waitUntil([&] { return load->isFinished() && !doc.isBusy(); });
  if (load->success()) return true;
  std::fprintf(stderr, "the archive did not load\n");
  return false;
}

}  // namespace quova::bench

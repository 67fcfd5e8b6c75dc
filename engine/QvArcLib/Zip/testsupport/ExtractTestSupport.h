// Shared pieces of the Zip extraction tests: a run of the extractor over an archive loaded from a path
// (extracting into a folder, or testing when asked), with what it answered, its error and the callback
// that saw its messages.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ChangeTestSupport.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Extract/QvZipExtract.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"

namespace xtest {

template <class Cb = zipc::Callback>
struct Outcome {
  bool ok = false;
  QvLib::QvErrorInfo err;
  Cb cb;
};

// Loads zip and runs the extractor into target (or tests the members when testing is set), with the
// password when one is given.
template <class Cb>
void Extract(const std::string& zip, const std::string& target, bool testing, Outcome<Cb>& r,
             const char* password = nullptr) {
  QvArcLib::QvZipFile z{QvLib::FidString(zip.c_str())};
  z.SetCallbacks(&r.cb);
  ASSERT_TRUE(z.Load(0, -1, nullptr, r.err)) << r.err.id;
  QvArcLib::QvExtractSettings s;
  s.targetFolder = target;
  s.testing = testing;
  s.overwriteAll = true;
  if (password) s.password = QvLib::QvString(password);
  r.ok = QvArcLib::QvZipRunExtractor(z, s, r.err);
}

}  // namespace xtest

// Fixtures of the one-member format tests: the archive opened on a path with a recording callback, and
// a test class that packs data with the format's peer tool in a fresh folder (skipping the tests when
// the tool is not installed).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "QvArcLib/ReadOnly/tests/QvReadOnlyTestKit.h"

namespace qvtest {

template <class Arc>
struct OpenedMember {
  explicit OpenedMember(const std::string& path) : arc(QvLib::FidString(path.c_str())) { arc.SetCallbacks(&cb); }
  bool Load() { return arc.Load(0, -1, nullptr, err); }
  // The details of the one member.
  QvArcLib::QvFileDetails Details() {
    QvArcLib::QvFileDetails d;
    QvLib::QvErrorInfo e;
    EXPECT_TRUE(arc.GetFileInArchive(0, d, e));
    return d;
  }
  RecordingCallback cb;
  Arc arc;
  QvLib::QvErrorInfo err;
};

// Packs with `tool -c args raw > raw.ext`; `package` is named when the tool is missing.
class PeerPackTest : public ::testing::Test {
 protected:
  PeerPackTest(std::string tool, std::string package, std::string ext)
      : tool_(std::move(tool)), package_(std::move(package)), ext_(std::move(ext)) {}
  void SetUp() override {
    if (!qvtest::Have(tool_)) GTEST_SKIP() << package_ << " is not installed";
  }
  std::string Pack(const std::string& data, const std::string& args = "") {
    const std::string packed = dir / ("raw." + ext_);
    WriteAll(dir / "raw", data);
    EXPECT_EQ(0, qvtest::Run(tool_ + " -c " + args + " " + (dir / "raw") + " > " + packed));
    return ReadAll(packed);
  }
  TempDir dir;

 private:
  std::string tool_, package_, ext_;
};

}  // namespace qvtest

// Every archive-library message id that the engine's code raises has a row in the message table (or
// in the band of its format), so no message renders as an empty template. message_ids.py reads the
// engine's sources for the ids; every format is created once so that its band is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcMessages.h"
#include "QvArcLib/Core/QvArchive.h"
#include "QvArcLib/Core/QvArchiveFactory.h"
#include "Wrappers/QvEngineFormats.h"

namespace {

struct Raised {
  int id;
  std::string where;
};

std::vector<Raised> RaisedIds() {
  const std::string src = QV_SOURCE_DIR;
  const std::string cmd = "python3 '" + src + "/engine/Wrappers/tests/message_ids.py' '" + src + "/engine'";
  std::vector<Raised> out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  if (::pclose(p) != 0) return {};
  std::istringstream in(text);
  Raised r;
  while (in >> r.id >> r.where) out.push_back(r);
  return out;
}

void InstallEveryBand() {
  QvWrappers::QvRegisterEngineFormats();
  QvArcLib::QvInstallArcMessages();
  QvArcLib::QvArchiveFactory factory;
  for (int t = QvArcLib::kQvArcTypeNone + 1; t <= QvArcLib::kQvArcTypeZip; ++t)
    delete factory.CreateInstance(static_cast<QvArcLib::QvArcType>(t), QvLib::FidString(L"probe"));
}

}  // namespace

TEST(MessageRows, EveryRaisedIdHasARow) {
  InstallEveryBand();
  const std::vector<Raised> raised = RaisedIds();
  ASSERT_FALSE(raised.empty()) << "the source scan found nothing";
  std::set<int> ids;
  for (const Raised& r : raised) {
    ids.insert(r.id);
    EXPECT_NE(QvArcLib::QvArcMessageText(r.id), nullptr) << "message " << r.id << " raised at " << r.where;
  }
  // The scan sees each way an id reaches a message: a literal (301), a helper's parameter (470 through
  // the extract item's Queue), a helper passing it on (532 through Status to the edit message), a local
  // chosen by a condition (441, 475), a condition in the call (412).
  for (int id : {301, 470, 532, 441, 475, 412}) EXPECT_TRUE(ids.count(id)) << id;
}

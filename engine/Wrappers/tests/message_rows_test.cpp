// Every archive-library message id that the engine's code raises has a row in the message table (or
// in the band of its format), so no message renders as an empty template. message_ids.py reads the
// engine's sources for the ids; every format is created once so that its band is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcMessages.h"
#include "QvArcLib/Core/QvArchive.h"
#include "QvArcLib/Core/QvArchiveFactory.h"
#include "QvLib/QvMsg.h"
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

// Every row of the table and of the formats' bands, given as many parameters as its text names,
// renders with no placeholder left: the numbers run from %1% without a gap and each parameter shows.
TEST(MessageRows, EveryRowRendersWithTheParametersItNames) {
  InstallEveryBand();
  const std::regex placeholder("%([0-9]+)%");
  int rows = 0;
  for (int id = 0; id < 100000; ++id) {
    const char* text = QvArcLib::QvArcMessageText(id);
    if (text == nullptr) continue;
    ++rows;
    const std::string templ = text;
    int highest = 0;
    for (auto it = std::sregex_iterator(templ.begin(), templ.end(), placeholder); it != std::sregex_iterator(); ++it)
      highest = std::max(highest, std::stoi((*it)[1].str()));
    QvLib::QvMsg m(id, QvLib::kLibraryArchive);
    for (int p = 1; p <= highest; ++p) m.AddStringParameter((L"<param" + std::to_wstring(p) + L">").c_str());
    const std::string shown = m.Render().Utf8();
    EXPECT_FALSE(std::regex_search(shown, placeholder)) << "message " << id << ": " << shown;
    for (int p = 1; p <= highest; ++p)
      EXPECT_NE(shown.find("<param" + std::to_string(p) + ">"), std::string::npos) << "message " << id << ": " << shown;
  }
  EXPECT_GT(rows, 500);
}

// `quova --script rundff TASK.bgt` with no instance running: the headless instance runs the scan to its
// end, writes the results and its notification, and ends with it. A task whose folder holds only
// distinct files ends with the no-files notification and leaves no results file.
#include "core/dff/DffJsonFiles.h"
#include "core/dff/DffTaskFile.h"
#include "core/dff/tests/DffTestSupport.h"
#include "program/script/tests/ScriptProcesses.h"

using namespace quova;
using namespace qvscript;
using qvdff::Pattern;
using qvdff::WriteFile;

namespace {

class RunDffEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { work = qvtest::TestRoot() + "/cwd"; }
  QString SaveTask(const QString& folder, const QString& name) {
    DffTaskFields t;
    t.name = name;
    t.frequency = 7;
    t.recurse = true;
    t.targetFolders = {folder};
    const QString p = work + "/tasks/20240101120000/20240101120000.bgt";
    WriteFile(p, DffTaskFile::write(t));
    return p;
  }
  QString work;
};

TEST_F(RunDffEndToEnd, TheScanRunsAndTheInstanceEnds) {
  const QByteArray a = Pattern(3000000);
  QByteArray c = a;
  c[c.size() - 1] = 'x';
  WriteFile(work + "/docs/A", a);
  WriteFile(work + "/docs/B", a);
  WriteFile(work + "/docs/C", c);
  WriteFile(work + "/docs/e1", "");
  WriteFile(work + "/docs/e2", "");
  WriteFile(work + "/docs/.hidden", a);
  WriteFile(work + "/docs/Tool.app/Contents/x", a);
  const QString task = SaveTask(work + "/docs", "Docs");
  const ScriptRun r = Script(work, {"rundff", task}, {}, 120000);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(InstanceChannel::instanceReachable());
  EXPECT_TRUE(LogText().contains("Duplicate finder: Clean up 2 duplicate files in your 'Docs' search.")) << LogText().toStdString();
  QXDuplicateFileFinderOperation done(task);
  ASSERT_EQ(done.result.size(), 1);
  QStringList names;
  for (const auto& i : done.result[0]->items) names << QFileInfo(i->filePath).fileName();
  names.sort();
  EXPECT_EQ(names, (QStringList{"A", "B"}));
}

TEST_F(RunDffEndToEnd, NoDuplicatesLeaveNoResults) {
  WriteFile(work + "/docs/A", Pattern(10, 'a'));
  WriteFile(work + "/docs/B", Pattern(10, 'b'));
  const QString task = SaveTask(work + "/docs", "Docs");
  // An older results file of the finder's goes.
  WriteFile(QXDuplicateFileFinderOperation(task).resultPath(), DffJsonFiles::encodeResults({}));
  const ScriptRun r = Script(work, {"rundff", task}, {}, 120000);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(LogText().contains("Duplicate finder: No files found in your 'Docs' search.")) << LogText().toStdString();
  EXPECT_FALSE(QFile::exists(QXDuplicateFileFinderOperation(task).resultPath()));
}

}  // namespace

// The task file and its results and ignore files: a round trip of two local folders (a blank, UTF-8
// and "&") and a cloud folder, the escaped item texts, a wrong root, a file that breaks off, a
// frequency below 1, a start no date can hold, a file far too large; results that are not JSON,
// group and file texts that are not, UTF-16 with a byte-order mark, the nested JSON exactly, the
// count of duplicates and the running list at opening.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>

#include "core/dff/DffJsonFiles.h"
#include "core/dff/DffTaskFile.h"
#include "core/dff/QXDFFHelper.h"
#include "core/dff/tests/DffTestSupport.h"

using namespace quova;
using qvdff::ReadFile;
using qvdff::WriteFile;

namespace {

class TaskFile : public qvdff::DffTest {
 protected:
  QString Task(const DffTaskFields& t, const QString& id = "20240101120000") {
    const QString p = path("tasks/" + id + "/" + id + ".bgt");
    WriteFile(p, DffTaskFile::write(t));
    return p;
  }
  QByteArray Results(const QList<QStringList>& groups) {
    QList<DffGroupPtr> gs;
    for (const QStringList& g : groups) {
      QList<DffItemPtr> items;
      for (const QString& f : g) items << QXDFFItem::localFile(f, 3);
      gs << QXDFFGroupItem::make(items, 3, 0);
    }
    return DffJsonFiles::encodeResults(gs);
  }
};

TEST_F(TaskFile, ARoundTripKeepsEveryField) {
  DffTaskFields t;
  t.targetFolders = {"/home/u/my docs", "/home/u/Bücher & Co", "Dropbox(a@b.c)/Shared/photos"};
  t.cloudFolders = {{"id:1", "id:0", "Dropbox", "acct", "Dropbox(a@b.c)/Shared/photos"}};
  t.name = "Weekly <check> & \"more\"";
  t.description = "all of it";
  t.frequency = 3;
  t.startTimeInterval = 1718697600.0;
  t.recurse = true;
  const QString p = Task(t);
  const QString xml = QString::fromUtf8(ReadFile(p));
  EXPECT_TRUE(xml.contains("<item>/home/u/my%20docs</item>")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<item>/home/u/B%C3%BCcher%20&amp;%20Co</item>")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("startTimeInterval=\"1718697600.000000\""));
  EXPECT_TRUE(xml.contains("<quovamacdff version=\"1\" minmacosrun=\"0\" minmacosedit=\"0\">"));
  EXPECT_TRUE(xml.indexOf("<property ") < xml.indexOf("<cloudFolder "));
  auto task = std::make_shared<QXDuplicateFileFinderOperation>(p);
  EXPECT_EQ(task->targetFolders, t.targetFolders);
  EXPECT_EQ(task->cloudFolders, t.cloudFolders);
  EXPECT_EQ(task->name, t.name);
  EXPECT_EQ(task->cstDescription, "all of it");
  EXPECT_EQ(task->frequency, 3);
  EXPECT_EQ(task->startTimeInterval, 1718697600.0);
  EXPECT_TRUE(task->recurse);
  EXPECT_FALSE(task->isInvalid);
  EXPECT_EQ(task->resultPath(), path("tasks/20240101120000/20240101120000.txt"));
  EXPECT_EQ(task->ignorePath(), path("tasks/20240101120000/20240101120000_Ignore.txt"));
}

TEST_F(TaskFile, FaultyTaskFiles) {
  const struct {
    const char* name;
    const char* xml;
    QStringList folders;
    QString taskName;
    qint64 frequency;
    bool invalid;
  } cases[] = {
      {"wrong root", "<other><items><item>/a</item></items><options><property name=\"n\" frequency=\"3\"/></options></other>",
       {}, "", 0, true},
      {"breaks off", "<quovamacdff><items><item>/a</item><item>/b", {"/a"}, "", 1, false},
      {"frequency 0", "<quovamacdff><options><property name=\"n\" frequency=\"0\"/></options></quovamacdff>", {}, "n", 1, false},
      {"missing identifier", "<quovamacdff><options><cloudFolder cloudFileId=\"x\"/></options></quovamacdff>", {}, "", 1, false},
      {"not XML", "just text", {}, "", 1, false},
  };
  for (const auto& c : cases) {
    const QString p = path(QString("t/%1.bgt").arg(c.name));
    WriteFile(p, c.xml);
    QXDuplicateFileFinderOperation task(p);
    EXPECT_EQ(task.targetFolders, c.folders) << c.name;
    EXPECT_EQ(task.name, c.taskName) << c.name;
    EXPECT_EQ(task.frequency, c.frequency) << c.name;
    EXPECT_EQ(task.isInvalid, c.invalid) << c.name;
  }
  // A start no date can hold reads as 0, so the start date is a date.
  for (const char* start : {"nan", "inf", "-inf", "1e300", "-1e300", "253402300800"}) {
    const QString p = path("t/start.bgt");
    WriteFile(p, QByteArray("<quovamacdff><options><property name=\"n\" startTimeInterval=\"") + start + "\"/></options></quovamacdff>");
    const QXDuplicateFileFinderOperation task(p);
    EXPECT_EQ(task.startTimeInterval, 0) << start;
    EXPECT_EQ(task.startDate(), QDateTime::fromMSecsSinceEpoch(0)) << start;
  }
  // A file far larger than any task is not read at all, even when it starts like one.
  const QString huge = path("t/huge.bgt");
  WriteFile(huge, "<quovamacdff><options><property name=\"n\" frequency=\"3\"/></options>");
  QFile(huge).resize(DffTaskFile::kMaxSize + 1);
  const QXDuplicateFileFinderOperation tooLarge(huge);
  EXPECT_TRUE(tooLarge.isInvalid);
  EXPECT_EQ(tooLarge.name, "");
  QXDuplicateFileFinderOperation partial(path("t/missing identifier.bgt"));
  ASSERT_EQ(partial.cloudFolders.size(), 1);
  EXPECT_EQ(partial.cloudFolders[0].identifier, "");
  EXPECT_EQ(partial.cloudFolders[0].fileId, "x");
}

TEST_F(TaskFile, ResultsAndIgnoreFiles) {
  DffTaskFields t;
  t.name = "n";
  t.frequency = 7;
  const QString p = Task(t);
  QXDuplicateFileFinderOperation task(p);
  // Not JSON; then group and file texts that are not JSON.
  WriteFile(task.resultPath(), "{ not json");
  task.loadResult();
  EXPECT_TRUE(task.result.isEmpty());
  WriteFile(task.resultPath(), R"({"result": ["nope", "{\"items\": [\"bad\", \"{\\\"filePath\\\": \\\"/x\\\", \\\"isCloudFile\\\": false, \\\"fileSize\\\": 3}\"]}"]})");
  task.loadResult();
  ASSERT_EQ(task.result.size(), 2);
  EXPECT_TRUE(task.result[0]->items.isEmpty());
  ASSERT_EQ(task.result[1]->items.size(), 1);
  EXPECT_EQ(task.result[1]->items[0]->filePath, "/x");
  // Two groups of 3 and 2 with one ignore entry (matching nothing) count 4.
  WriteFile(task.resultPath(), Results({{"/a", "/b", "/c"}, {"/d", "/e"}}));
  WriteFile(task.ignorePath(), R"({"ignoreList": ["/elsewhere"]})");
  task.loadResult();
  EXPECT_EQ(task.numberOfDuplicates(), 4);
  // The nested JSON exactly: strings of objects of strings.
  const QJsonObject top = QJsonDocument::fromJson(ReadFile(task.resultPath())).object();
  ASSERT_EQ(top.keys(), (QStringList{"result", "writer"}));
  EXPECT_EQ(top.value("writer"), "Quova duplicate finder");
  const QJsonArray groups = top.value("result").toArray();
  ASSERT_EQ(groups.size(), 2);
  ASSERT_TRUE(groups[0].isString());
  const QJsonObject g0 = QJsonDocument::fromJson(groups[0].toString().toUtf8()).object();
  ASSERT_EQ(g0.keys(), QStringList{"items"});
  ASSERT_TRUE(g0.value("items").toArray()[0].isString());
  EXPECT_EQ(QJsonDocument::fromJson(g0.value("items").toArray()[0].toString().toUtf8()).object(),
            (QJsonObject{{"filePath", "/a"}, {"isCloudFile", false}, {"fileSize", 3}}));
  // UTF-16 with a byte-order mark reads the same.
  QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  WriteFile(task.ignorePath(), utf16(QString(R"({"ignoreList": ["/ä", "/b"]})")));
  task.loadResult();
  EXPECT_EQ(task.ignoreList, (QStringList{"/ä", "/b"}));
  // The ignore file is rewritten from the files given, once it is one the finder wrote: a hand-made one
  // stays as it is. A run without groups removes the results.
  const QByteArray handMade = ReadFile(task.ignorePath());
  task.updateIgnoreList({QXDFFItem::localFile("/c", 1)});
  EXPECT_EQ(ReadFile(task.ignorePath()), handMade);
  QFile::remove(task.ignorePath());
  for (const char* key : {"/c", "/d"}) {
    task.updateIgnoreList({QXDFFItem::localFile(key, 1)});
    EXPECT_EQ(QJsonDocument::fromJson(ReadFile(task.ignorePath())).object(),
              (QJsonObject{{"ignoreList", QJsonArray{key}}, {"writer", "Quova duplicate finder"}}));
  }
  task.result.clear();
  task.saveResultToBgtFile();
  EXPECT_FALSE(QFile::exists(task.resultPath()));
}

// The results file is written a group at a time: its text is still QJsonDocument's indented form of
// the whole (quotes, backslashes, control characters and UTF-8 in paths; no groups; one group), and the
// reader takes it, a UTF-8 byte-order mark, and bytes that are not UTF-8 inside a path.
TEST_F(TaskFile, TheResultsTextAsOneDocumentWouldBe) {
  const QList<QList<QStringList>> cases = {
      {},
      {{"/a", "/b"}},
      {{"/q\"uote", "/back\\slash", "/tab\tnew\nline\x01"}, {"/Bücher/ä", "/日本"}, {"/x", "/y", "/z"}},
  };
  DffTaskFields t;
  t.name = "n";
  QXDuplicateFileFinderOperation task(Task(t));
  for (const QList<QStringList>& groups : cases) {
    QList<DffGroupPtr> gs;
    QJsonArray texts;
    for (const QStringList& g : groups) {
      QList<DffItemPtr> items;
      for (const QString& f : g) items << QXDFFItem::localFile(f, 3);
      gs << QXDFFGroupItem::make(items, 3, 0);
      texts.append(gs.last()->encode());
    }
    const QByteArray whole =
        QJsonDocument(QJsonObject{{"result", texts}, {"writer", "Quova duplicate finder"}}).toJson(QJsonDocument::Indented);
    EXPECT_EQ(DffJsonFiles::encodeResults(gs), whole) << groups.size();
    task.result = gs;
    task.saveResultToBgtFile();
    if (groups.isEmpty()) {
      EXPECT_FALSE(QFile::exists(task.resultPath()));
      continue;
    }
    EXPECT_EQ(ReadFile(task.resultPath()), whole);
    task.loadResult();
    ASSERT_EQ(task.result.size(), groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
      QStringList back;
      for (const auto& f : task.result[i]->items) back << f->filePath;
      EXPECT_EQ(back, groups[i]);
    }
  }
  WriteFile(task.resultPath(), "\xEF\xBB\xBF" + Results({{"/a", "/b"}}));
  task.loadResult();
  EXPECT_EQ(task.result.size(), 1);
  QByteArray latin = Results({{"/caf\xC3\xA9", "/b"}});
  latin.replace("\xC3\xA9", "\xE9");
  WriteFile(task.resultPath(), latin);
  task.loadResult();
  ASSERT_EQ(task.result.size(), 1);
  EXPECT_EQ(task.result[0]->items.value(0)->filePath, QString("/caf") + QChar(0xFFFD));
}

TEST_F(TaskFile, TheRunningListAtOpening) {
  DffTaskFields t;
  t.name = "n";
  const QString p = Task(t);
  QXDFFHelper::addToRunningList(p);
  QXDFFHelper::addToRunningList("/other.bgt");
  EXPECT_TRUE(QXDuplicateFileFinderOperation(p).isRunning);  // no results: still running
  EXPECT_EQ(QXDFFHelper::runningList(), (QStringList{p, "/other.bgt"}));
  WriteFile(QXDuplicateFileFinderOperation(p).resultPath(), Results({{"/a", "/b"}}));
  EXPECT_FALSE(QXDuplicateFileFinderOperation(p).isRunning);  // results: the stale entry goes
  EXPECT_EQ(QXDFFHelper::runningList(), QStringList{"/other.bgt"});
  // A path listed twice leaves twice; with no list, none is made.
  QXDFFHelper::addToRunningList("/other.bgt");
  QXDFFHelper::removeFromRunningList("/other.bgt");
  EXPECT_TRUE(QXDFFHelper::runningList().isEmpty());
  QXDFFHelper::clearRunningList();
  QXDFFHelper::removeFromRunningList("/x");
  EXPECT_FALSE(UserDefaults::standard().contains("DFFRunningList"));
  // The last run.
  EXPECT_EQ(QXDFFHelper::getLastRun(p), "");
  QXDFFHelper::setLastRun(p);
  EXPECT_EQ(QXDFFHelper::getLastRun(p), QDateTime::currentDateTime().toString("yyyy/MM/dd HH:mm:ss").left(10) + QXDFFHelper::getLastRun(p).mid(10));
}

TEST_F(TaskFile, ItemEscapingTable) {
  const struct {
    const char* entry;
    const char* text;
  } cases[] = {
      {"/a b", "/a%20b"},      {"/100%", "/100%25"},        {"/x\"y", "/x%22y"},     {"/<a>", "/%3Ca%3E"},
      {"/é", "/%C3%A9"},       {"/a&b(c)+d=e", "/a&b(c)+d=e"}, {"/t\tab", "/t%09ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DffTaskFile::escapeItem(QString::fromUtf8(c.entry)), c.text) << c.entry;
    EXPECT_EQ(DffTaskFile::unescapeItem(c.text), QString::fromUtf8(c.entry)) << c.entry;
  }
}

}  // namespace

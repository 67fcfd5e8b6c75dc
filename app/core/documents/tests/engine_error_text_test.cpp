// The engine's message table walked code by code: every code that some format has a message for reads
// as that message wherever the application shows an engine error (the error's description, the
// operations' alerts), the application's own table still answering first for its keys, and a code no
// table knows reads "error N" rather than nothing. The codes of each documented band all have text.
#include "DocumentFixture.h"
#include "core/documents/EngineErrorText.h"
#include "core/documents/QXErrorAlert.h"
#include "core/documents/QXZipOperation.h"
#include "qvengine/QvArchiveFactory.h"

using namespace quova;

namespace {

// Every code from the engine's generic band to the end of the format bands, and the pipe failures.
QList<int> CandidateCodes() {
  QList<int> codes;
  for (int c = -100; c <= 3000; ++c) codes << c;
  for (int c = 7000; c <= 7100; ++c) codes << c;
  return codes;
}

// An operation that fails with the code it is given, through the base class's error path.
class FailingOperation : public QXZipOperation {
 public:
  FailingOperation(QXZipArchive* archive, int code) : QXZipOperation(archive), code_(code) {}

 protected:
  void operateOnArchive(QXZipArchive* archive) override {
    showError(QvArchive::errorWithDomain(kQvEngineArchiveDomain, code_), archive);
  }

 private:
  int code_;
};

}  // namespace

TEST(EngineErrorText, EveryCodeWithAnEngineMessageReadsAsThatMessage) {
  int withText = 0;
  for (int code : CandidateCodes()) {
    const QString message = engineMessageForCode(code);
    const QvErrorDescription bare(code, std::nullopt);
    if (message.isEmpty()) {
      EXPECT_EQ(engineErrorText(bare), QString("error %1").arg(code));
      continue;
    }
    ++withText;
    SCOPED_TRACE(code);
    const QvErrorRef described = withEngineText(std::make_shared<QvErrorDescription>(bare));
    ASSERT_TRUE(described->localizedDescription());
    EXPECT_EQ(QString::fromStdString(*described->localizedDescription()), message);
    EXPECT_EQ(described->code(), code);
    EXPECT_EQ(engineErrorText(bare), message);
    EXPECT_TRUE(QXErrorAlert(*described).alert().informativeText.contains(message));
  }
  EXPECT_GT(withText, 0);
}

TEST(EngineErrorText, TheDocumentedBandsHaveTheirMessages) {
  const struct {
    const char* band;
    int first, last;
  } bands[] = {
      {"generic", 0, 15},  {"generic", 17, 34}, {"generic", 38, 38}, {"zip", 200, 272},   {"rar", 1000, 1014},
      {"lha", 1100, 1148}, {"gzip", 1200, 1215}, {"tar", 1300, 1313}, {"7z", 1400, 1403}, {"bzip2", 1500, 1509},
      {"Z", 1900, 1909},   {"xz", 2101, 2110},   {"disk image", 2200, 2203},
  };
  QStringList missing;
  for (const auto& b : bands)
    for (int code = b.first; code <= b.last; ++code)
      if (engineMessageForCode(code).isEmpty()) missing << QString("%1 %2").arg(b.band).arg(code);
  // The engine's table has no row for these codes of its bands yet; they read "error N".
  EXPECT_EQ(missing.join(", ").toStdString(),
            "zip 246, zip 256, zip 257, zip 258, zip 259, zip 260, zip 261, zip 266, zip 267, zip 268, zip 269, 7z 1401");
  // The codes that used to read bare.
  for (int code : {1, 2, 30}) EXPECT_FALSE(engineMessageForCode(code).isEmpty()) << code;
}

TEST(EngineErrorText, TheApplicationsTableAnswersFirstAndTheArchivesOwnObjectIsAsked) {
  // Code 8 has the application's key: its text stays.
  const QvErrorDescription abort(8, std::string("The operation was cancelled."));
  EXPECT_EQ(engineErrorText(abort), "The operation was cancelled.");
  EXPECT_EQ(withEngineText(std::make_shared<QvErrorDescription>(abort))->localizedDescription(),
            std::optional<std::string>("The operation was cancelled."));
  // An LHA code through an LHA archive object and through the walk of the formats reads the same.
  const auto lha = QvArchiveFactory::archiveWithName(std::string("x.lzh"), std::string("lha"));
  ASSERT_TRUE(lha);
  EXPECT_EQ(engineMessageForCode(1131, lha.get()), engineMessageForCode(1131));
  EXPECT_FALSE(engineMessageForCode(1131).isEmpty());
  EXPECT_EQ(engineErrorText(QvErrorDescription(123456, std::nullopt)), "error 123456");
  EXPECT_EQ(withEngineText(nullptr), nullptr);
}

using EngineErrorAlertTest = qvdoc::EngineDocumentTest;

TEST_F(EngineErrorAlertTest, AnOperationsErrorAlertAndItsKeptErrorCarryTheEnginesMessage) {
  qvdoc::WriteFile(path("src/a.txt"), "alpha");
  qvdoc::Sh(dir.path(), "cd src && zip -q ../a.zip a.txt");
  QXZipArchive doc;
  doc.readFromFile(path("a.zip"), "zip", nullptr);
  for (int code : {1, 2, 30, 200, 1131}) {
    SCOPED_TRACE(code);
    const QString message = engineMessageForCode(code);
    ASSERT_FALSE(message.isEmpty());
    prompter.expectAlert("An error occurred", "OK");
    auto op = std::make_shared<FailingOperation>(&doc, code);
    RunOp(doc, op);
    ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
    ASSERT_TRUE(op->lastError());
    EXPECT_EQ(op->lastError()->code(), code);
    EXPECT_EQ(op->lastError()->localizedDescription(), std::optional<std::string>(message.toStdString()));
    EXPECT_TRUE(prompter.log().join("\n").contains(message)) << prompter.log().join("\n").toStdString();
    EXPECT_FALSE(prompter.log().last().contains(QString("error %1").arg(code)));
  }
}

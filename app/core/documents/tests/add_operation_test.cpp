// The add-files operation: one question per taken name (ignoring case) with keep, replace and stop;
// replacing an encrypted entry asks for its password first; update and freshen never ask; the three
// picture pre-steps run in order on copies (doubles), leaving the user's files as they were; a failed
// copy cancels the add before anything is written; an add to the empty file of a new archive says nothing
// about its being empty.
#include "OpsFixture.h"
#include "PictureDoubles.h"
#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXPasswordSheet.h"

using namespace quova;

namespace {

// Tests put archives together with the command-line zip, let the operation change them, and read
// the result back with unzip rather than with the engine under test.
class AddOperationTest : public qvops::OperationTest {
 protected:
  // PictureSteps::set is static, so steps a test installs would stay for the next one; setting an
  // empty group takes them out again.
  void TearDown() override {
    PictureSteps::set({});
    OperationTest::TearDown();
  }
  // The document must be loaded or created before this call. The folder is a path inside the
  // archive with its closing slash, such as "dir/", or empty for the top level. The delegate goes
  // in before Run because the questions come while the operation is running.
  std::shared_ptr<QXAddFilesOperation> Add(QXZipArchive& doc, const QStringList& files, const QString& base,
                                           const QString& folder, std::shared_ptr<quova::RecordingOperationDelegate> d,
                                           QXAddFilesOperation::AddWay way = QXAddFilesOperation::Add) {
    auto op = std::make_shared<QXAddFilesOperation>(&doc, files);
    op->setBasePath(base);
    op->setFolder(folder);
    op->setAddWay(way);
    op->setDelegate(d);
    Run(doc, op);
    return op;
  }
  // Gives one name per entry, folders included with their closing slash, in sorted order, so
  // expected lists must be written sorted too. SkipEmptyParts drops the empty piece behind the
  // last line break.
  QStringList Names(const QString& archive) {
    return Sh("unzip -Z1 " + archive + " | sort").split('\n', Qt::SkipEmptyParts);
  }
};

// Of the two files, a.txt meets the entry A.TXT and c.txt meets nothing, so exactly one question
// is due.
TEST_F(AddOperationTest, ATakenNameIsAskedAboutOnceIgnoringCase) {
  qvdoc::WriteFile(path("src/dir/A.TXT"), "old upper");
  qvdoc::WriteFile(path("src/dir/b.txt"), "old b");
  Sh("cd src && zip -qr ../a.zip dir");
  qvdoc::WriteFile(path("new/a.txt"), "new a");
  qvdoc::WriteFile(path("new/c.txt"), "new c");
  QXZipArchive doc;
  Load(doc, path("a.zip"));
  auto delegate = std::make_shared<quova::RecordingOperationDelegate>();
  // Answer 1 keeps the entry that is there and goes on with the next file.
  delegate->answer(1);
  auto op = Add(doc, {path("new/a.txt"), path("new/c.txt")}, path("new"), "dir/", delegate);
  EXPECT_TRUE(op->success());
  const QStringList asked = delegate->callsStartingWith("duplicate ");
  ASSERT_EQ(asked.size(), 1);
  // The question names the file being added, in its own spelling, and not the entry it clashes
  // with.
  EXPECT_EQ(asked[0], "duplicate An item named \"a.txt\" already exists in this folder. (multiple)");
  // The kept entry still has its upper-case name and no second a.txt appears beside it; addedFiles
  // lists only what really went in.
  EXPECT_EQ(Names("a.zip"), (QStringList{"dir/", "dir/A.TXT", "dir/b.txt", "dir/c.txt"}));
  EXPECT_EQ(op->addedFiles(), QStringList{path("new/c.txt")});
}

TEST_F(AddOperationTest, KeepReplaceAndStop) {
  qvdoc::WriteFile(path("src/d/a.txt"), "old a");
  Sh("cd src && zip -qr ../k.zip d");
  qvdoc::WriteFile(path("new/a.txt"), "new a");
  qvdoc::WriteFile(path("new/z.txt"), "new z");
  // Answer 1 keeps "old a" and still adds z.txt, 0 puts "new a" in its place and adds z.txt, and 5
  // stops the run with neither file added.
  const struct {
    int answer;
    const char* content;
    bool added;
    bool success;
  } cases[] = {{1, "old a", true, true}, {0, "new a", true, true}, {5, "old a", false, false}};
  for (const auto& c : cases) {
    // Each round works on a fresh copy, or the content replaced by one answer would be the
    // starting point of the next.
    Sh("cp k.zip case.zip");
    QXZipArchive doc;
    Load(doc, path("case.zip"));
    auto delegate = std::make_shared<quova::RecordingOperationDelegate>();
    delegate->answer(c.answer);
    auto op = Add(doc, {path("new/a.txt"), path("new/z.txt")}, path("new"), "d/", delegate);
    EXPECT_EQ(op->success(), c.success) << c.answer;
    EXPECT_EQ(Sh("unzip -p case.zip d/a.txt"), c.content) << c.answer;
    EXPECT_EQ(Names("case.zip").contains("d/z.txt"), c.added) << c.answer;
    // Stopping is the user's choice, so success is false but there is neither an error nor an
    // unexpected prompt.
    EXPECT_EQ(op->lastError(), nullptr);
    EXPECT_TRUE(prompter.failures().isEmpty());
    // The status starts at -1 so that a command that never reported one cannot pass for 0. unzip
    // -t reads every entry and checks its checksum, which also covers the archive left behind by a
    // stop.
    int status = -1;
    Sh("unzip -tq case.zip >/dev/null", &status);
    EXPECT_EQ(status, 0);
  }
}

// The delegate answers "replace" both times; what differs is whether the password sheet that
// follows is accepted or rejected.
TEST_F(AddOperationTest, ReplacingAnEncryptedEntryAsksForItsPassword) {
  qvdoc::WriteFile(path("src/d/a.txt"), "secret a");
  Sh("cd src && zip -qr -P pw ../e.zip d");
  qvdoc::WriteFile(path("new/a.txt"), "new a");
  for (bool knows : {false, true}) {
    Sh("cp e.zip case.zip");
    QXZipArchive doc;
    Load(doc, path("case.zip"));
    auto delegate = std::make_shared<quova::RecordingOperationDelegate>();
    delegate->answer(0);
    // The password is typed in both rounds, so only the button decides: a rejected sheet must fail
    // the add even with the right password in its field.
    prompter.expect(PromptStep{"dialog", "PasswordSheet", knows ? "accept" : "reject",
                               [](QDialog* d) { static_cast<QXPasswordSheet*>(d)->setPassword("pw"); }});
    auto op = Add(doc, {path("new/a.txt")}, path("new"), "d/", delegate);
    EXPECT_EQ(prompter.remaining(), 0u);
    EXPECT_EQ(op->success(), knows);
    // The replacement is read without a password, since the new entry is not encrypted. After a
    // rejected sheet the old entry must still open with "pw" and hold its old text.
    EXPECT_EQ(Sh(knows ? "unzip -p case.zip d/a.txt" : "unzip -P pw -p case.zip d/a.txt"), knows ? "new a" : "secret a");
  }
}

// The delegate has no answer prepared here, and the calls it recorded must hold no question
// although a.txt is taken.
TEST_F(AddOperationTest, UpdateAndFreshenNeverAsk) {
  qvdoc::WriteFile(path("src/a.txt"), "old a");
  // Both ways replace an entry only by a newer file. Zip times are kept in steps of two seconds,
  // so without the date in 2001 the entry and the file written just after it could count as
  // equally old.
  Sh("cd src && touch -d '2001-01-01' a.txt && zip -q ../u.zip a.txt");
  qvdoc::WriteFile(path("new/a.txt"), "new a");
  qvdoc::WriteFile(path("new/b.txt"), "new b");
  for (auto way : {QXAddFilesOperation::Update, QXAddFilesOperation::Freshen}) {
    Sh("cp u.zip case.zip");
    QXZipArchive doc;
    Load(doc, path("case.zip"));
    auto delegate = std::make_shared<quova::RecordingOperationDelegate>();
    auto op = Add(doc, {path("new/a.txt"), path("new/b.txt")}, path("new"), "", delegate, way);
    EXPECT_TRUE(op->success()) << way;
    EXPECT_TRUE(delegate->callsStartingWith("duplicate").isEmpty());
    EXPECT_EQ(Sh("unzip -p case.zip a.txt"), "new a");
    // Freshen renews names the archive already has and brings in no others, so b.txt must stay
    // out.
    if (way == QXAddFilesOperation::Freshen) { EXPECT_FALSE(Names("case.zip").contains("b.txt")); }
  }
}

// The double of each step adds its letter to the file's content, so the content read back from the
// archive tells which steps ran and in which order: "p1.jpg:RWC" was resized, then watermarked,
// then converted.
TEST_F(AddOperationTest, ThePictureStepsWorkOnCopiesInOrder) {
  qvops::PictureDoubles doubles;
  doubles.settings.watermarkString = "Quova";
  doubles.settings.transparency = 0.25;
  PictureSteps::set(doubles.steps());
  // Each file starts with its own name and a colon as content, so a converted p1.png can still be
  // traced to p1.jpg.
  for (const char* name : {"p1.jpg", "p2.JPEG", "pic.png", "doc.pdf", "notes.txt"})
    qvdoc::WriteFile(path(QString("mine/") + name), QByteArray(name) + ":");
  // A picture inside a chosen folder is not converted: it must arrive as sub/inner.jpg while
  // p1.jpg beside the folder becomes p1.png.
  qvdoc::WriteFile(path("mine/sub/inner.jpg"), "inner:");
  const auto before = qvops::TreeHashes(path("mine"));
  qvdoc::WriteFile(path("src/keep.txt"), "k");
  Sh("cd src && zip -q ../p.zip keep.txt");
  QXZipArchive doc;
  Load(doc, path("p.zip"));
  auto op = std::make_shared<QXAddFilesOperation>(
      &doc, QStringList{path("mine/p1.jpg"), path("mine/p2.JPEG"), path("mine/pic.png"), path("mine/doc.pdf"),
                        path("mine/notes.txt"), path("mine/sub")});
  op->setBasePath(path("mine"));
  op->setNeedResizePhotos(true);
  op->setNeedAddWatermark(true);
  op->setNeedConvertImage(true);
  op->setResizePhotosSelected(2);
  // Type 3 is png. pic.png already has that type, so it gets the letters R and W but no C.
  op->setConvertImageTypeSelected(3);
  op->setDelegate(std::make_shared<quova::RecordingOperationDelegate>());
  Run(doc, op);
  ASSERT_TRUE(op->success());
  EXPECT_EQ(qvops::TreeHashes(path("mine")), before);  // the user's files are untouched
  EXPECT_EQ(Names("p.zip"), (QStringList{"doc.pdf", "keep.txt", "notes.txt", "p1.png", "p2.png", "pic.png", "sub/",
                                         "sub/inner.jpg"}));
  EXPECT_EQ(Sh("unzip -p p.zip p1.png"), "p1.jpg:RWC");
  EXPECT_EQ(Sh("unzip -p p.zip p2.png"), "p2.JPEG:RWC");
  EXPECT_EQ(Sh("unzip -p p.zip pic.png"), "pic.png:RW");
  // The pdf takes only the watermark, and the text file on the next line takes no step at all.
  EXPECT_EQ(Sh("unzip -p p.zip doc.pdf"), "doc.pdf:W");
  EXPECT_EQ(Sh("unzip -p p.zip notes.txt"), "notes.txt:");
  const auto calls = doubles.calls();
  // One call per step, not one per picture: the chosen files go to a step together.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].step, "resize");
  EXPECT_EQ(calls[0].value, 3);  // the chosen size index + 1
  EXPECT_EQ(calls[1].step, "watermark");
  EXPECT_EQ(calls[1].text, "Quova");
  // rgb() leaves the transparency out, so it is checked by itself. A colour stores it as a whole
  // number and 0.25 may come back slightly off, for example as 64/255 = 0.251.
  EXPECT_EQ(calls[1].color.rgb(), QColor(Qt::lightGray).rgb());
  EXPECT_NEAR(calls[1].color.alphaF(), 0.25, 0.01);
  EXPECT_EQ(calls[1].font.pointSize(), 25);
  EXPECT_EQ(calls[2].step, "convert");
  // The steps must be given a temporary folder to work in, never the folder the user's files are
  // in.
  for (const auto& c : calls) {
    EXPECT_TRUE(QFileInfo(c.basePath).fileName().startsWith("qvAO.")) << c.basePath.toStdString();
    EXPECT_NE(c.basePath, path("mine"));
  }
  EXPECT_NE(calls[0].basePath, calls[1].basePath);  // each step copies again
}

// Some types go by two extensions. A file that has either one keeps its name, and a converted file
// gets the first of the list: with type 2, a.jpeg stays while b.png becomes b.jpg.
TEST_F(AddOperationTest, AConvertedTypeKeepsCopiesThatAlreadyHaveIt) {
  EXPECT_EQ(QXAddFilesOperation::targetExtensionsForConvertType(2), (QStringList{"jpg", "jpeg"}));
  EXPECT_EQ(QXAddFilesOperation::targetExtensionsForConvertType(4), (QStringList{"tif", "tiff"}));
  EXPECT_EQ(QXAddFilesOperation::targetExtensionsForConvertType(3), QStringList{"png"});
  qvops::PictureDoubles doubles;
  PictureSteps::set(doubles.steps());
  for (const char* name : {"a.jpeg", "b.png", "c.tiff"}) qvdoc::WriteFile(path(QString("mine/") + name), name);
  const struct {
    int type;
    QStringList names;
  } cases[] = {{2, {"a.jpeg", "b.jpg", "c.jpg"}}, {4, {"a.tif", "b.tif", "c.tiff"}}};
  for (const auto& c : cases) {
    qvdoc::WriteFile(path("src/x.txt"), "x");
    // zip adds to an archive that exists, so without the rm the second round would start with the
    // first round's entries.
    Sh("rm -f c.zip && cd src && zip -q ../c.zip x.txt");
    QXZipArchive doc;
    Load(doc, path("c.zip"));
    auto op = std::make_shared<QXAddFilesOperation>(
        &doc, QStringList{path("mine/a.jpeg"), path("mine/b.png"), path("mine/c.tiff")});
    op->setBasePath(path("mine"));
    op->setNeedConvertImage(true);
    op->setConvertImageTypeSelected(c.type);
    Run(doc, op);
    ASSERT_TRUE(op->success());
    // The names are copied because the row is const and << changes the list. x.txt sorts behind
    // the others, so appending it keeps the order.
    EXPECT_EQ(Names("c.zip"), QStringList(c.names) << "x.txt") << c.type;
  }
}

// gone.jpg is never created, so making the copies for the resize step fails after a.jpg, which
// does exist.
TEST_F(AddOperationTest, AFailedCopyCancelsTheAddBeforeAnythingIsWritten) {
  PictureSteps::set(qvops::PictureDoubles().steps());
  qvdoc::WriteFile(path("src/x.txt"), "x");
  Sh("cd src && zip -q ../f.zip x.txt && cp ../f.zip ../before.zip");
  qvdoc::WriteFile(path("mine/a.jpg"), "a");
  QXZipArchive doc;
  Load(doc, path("f.zip"));
  auto delegate = std::make_shared<quova::RecordingOperationDelegate>();
  auto op = std::make_shared<QXAddFilesOperation>(&doc, QStringList{path("mine/a.jpg"), path("mine/gone.jpg")});
  op->setBasePath(path("mine"));
  op->setNeedResizePhotos(true);
  op->setDelegate(delegate);
  // The alert has to be announced before the run that raises it.
  prompter.expectAlert("Error", "OK");
  Run(doc, op);
  EXPECT_TRUE(op->isCancelled());
  EXPECT_FALSE(op->success());
  EXPECT_TRUE(delegate->calls().contains("cancelled"));
  // The user hears which item stopped it.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().join('\n').contains("gone.jpg")) << prompter.log().join('\n').toStdString();
  // cmp compares the bytes, so even an archive rewritten with the same entries would fail here.
  EXPECT_EQ(Sh("cmp -s f.zip before.zip && echo same"), "same\n");
}

// A new archive starts as an empty file: the engine's "is empty, nothing to load" note is no news to an
// add, which shows no alert and still gets its add-complete summary.
TEST_F(AddOperationTest, AddingToTheEmptyFileOfANewArchiveShowsNoEmptyArchiveNote) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {{"new.zip", "zip"}, {"new.lzh", "lha"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file has zero bytes, as a new archive has before its first add. The document gets it
    // through createWithName and is not loaded first.
    qvdoc::WriteFile(path(c.name), "");
    qvdoc::WriteFile(path("src/a.txt"), "alpha");
    QXZipArchive doc;
    doc.createWithName(path(c.name), c.type);
    auto delegate = std::make_shared<quova::RecordingOperationDelegate>();
    auto op = Add(doc, {path("src/a.txt")}, path("src"), "", delegate);
    EXPECT_TRUE(op->success());
    EXPECT_EQ(op->lastError(), nullptr);
    EXPECT_FALSE(doc.hideAddComplete);
    EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join("; ").toStdString();
  }
  EXPECT_EQ(Names("new.zip"), QStringList{"a.txt"});
  // unzip cannot read this format, so lhasa lists it; grep -c prints the number of matching lines,
  // here exactly one.
  EXPECT_EQ(Sh("lhasa -l new.lzh | grep -c a.txt"), "1\n");
}

TEST_F(AddOperationTest, APictureStepThatFailsCancelsTheAdd) {
  // Each step in turn answers that it could not write a picture: nothing may be added without it.
  for (const char* failing : {"resize", "watermark", "convert"}) {
    qvops::PictureDoubles doubles;
    // This is a copy of the doubles' steps, so one of them can be swapped for a failing one while
    // the other two go on working.
    PictureSteps steps = doubles.steps();
    if (QByteArray(failing) == "resize") steps.resize = [](QXZipArchive*, const QStringList&, int, const QString&) { return false; };
    if (QByteArray(failing) == "watermark")
      steps.watermark = [](QXZipArchive*, const QStringList&, int, int, const QString&, const QColor&, const QFont&,
                           const QString&) { return false; };
    if (QByteArray(failing) == "convert")
      steps.convert = [](QXZipArchive*, const QStringList&, bool, int, const QString&) { return false; };
    PictureSteps::set(steps);
    qvdoc::WriteFile(path("src/x.txt"), "x");
    Sh("rm -f s.zip && cd src && zip -q ../s.zip x.txt && cp ../s.zip ../before.zip");
    qvdoc::WriteFile(path("mine/a.jpg"), "a");
    QXZipArchive doc;
    Load(doc, path("s.zip"));
    auto op = std::make_shared<QXAddFilesOperation>(&doc, QStringList{path("mine/a.jpg")});
    op->setBasePath(path("mine"));
    // All three steps are switched on each time, so the failing one is reached whether it comes
    // first, second or last.
    op->setNeedResizePhotos(true);
    op->setNeedAddWatermark(true);
    op->setNeedConvertImage(true);
    op->setDelegate(std::make_shared<quova::RecordingOperationDelegate>());
    Run(doc, op);
    EXPECT_TRUE(op->isCancelled()) << failing;
    EXPECT_FALSE(op->success()) << failing;
    EXPECT_EQ(Sh("cmp -s s.zip before.zip && echo same"), "same\n") << failing;
  }
}

}  // namespace

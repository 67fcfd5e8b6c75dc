// Converting selected members into a new archive, against the peers: encrypted members keep their
// password and method without a new password and all are encrypted with one; picture size 0 leaves the
// copies alone; an application bundle keeps its stored name; LHA asks before dropping encryption; a
// filter that leaves nothing and a damaged source write nothing. And the convert panel's checks.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "OpsFixture.h"
#include "PictureDoubles.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/ExtractionTree.h"
#include "core/documents/FilterPopup.h"
#include "core/documents/PasswordFields.h"
#include "core/documents/QXConvertOperation.h"
#include "core/documents/QXConvertPanel.h"
#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"
#include "testsupport/Screens.h"

using namespace quova;

namespace {

// The conversion tests build a source zip with command line tools, load it into a document, run
// the operation made by Convert() and inspect the result with tools other than the program's own
// reader. Prompts are scripted ahead: AnswerPassword and prompter.expectAlert queue an answer, so
// they come before the Run that raises the prompt. Paths handed to the open callback collect in
// opened, which shows whether a new archive was announced. The panel tests run no conversion; they
// install CheckingPanels as the shared Panels and read the choices back from QXConvertPanel.
class ConvertTest : public qvops::OperationTest {
 protected:
  void TearDown() override {
    // The steps are set through a static call and would stay in force for the next test, after the
    // PictureDoubles local they came from has gone.
    PictureSteps::set({});
    qvops::OperationTest::TearDown();
  }
  // x/ with AES-256 and password a; App.app, p.jpg and t.txt in the clear.
  void MakeSource(QXZipArchive& doc) {
    // echo ends each file with a newline, so p.jpg holds "jay\n", which the later comparisons
    // count on.
    Sh("mkdir -p t/x t/App.app/Contents && echo one > t/x/1.txt && echo pic > t/x/q.jpg && echo inapp > t/App.app/Contents/i.txt"
       " && echo jay > t/p.jpg && echo tee > t/t.txt");
    // 7z creates the archive with only x in it, under the password; zip then appends the rest to
    // the same file without one. That gives a single archive with both kinds of member.
    Sh("cd t && 7z a -tzip -mem=AES256 -pa ../src.zip x >/dev/null && zip -qr ../src.zip App.app p.jpg t.txt");
    Load(doc, path("src.zip"));
  }
  // Builds the operation but does not run it. The document must be loaded first, because the
  // selection is taken from the root folder's children at this point.
  std::shared_ptr<QXConvertOperation> Convert(QXZipArchive& doc, const QString& target, int resize = 0,
                                              const QString& password = {}) {
    auto op = std::make_shared<QXConvertOperation>(&doc);
    op->setSelectedFiles(doc.rootFolder()->children());
    op->setArchivePath(path(target));
    // The type follows from the target's name: "all.zipx" gives "zipx", "out.lha" gives "lha".
    op->setSelectedArchiveTypeExtension(QFileInfo(target).suffix());
    op->setSelectedResizeOption(resize);
    op->setTheNewPassword(password);
    op->setOpenNewArchive([this](const QString& p) { opened << p; });
    return op;
  }
  // Maps each file member to its method as 7z reports it. Folders are left out.
  std::map<QString, QString> Methods(const QString& archive) {
    std::map<QString, QString> out;
    QString current;
    // With -slt 7z prints a block of "Key = value" lines for a member. The loop relies on Path
    // coming before Folder, and Folder before Method.
    for (const QString& line : Sh("7z l -slt '" + archive + "'").split('\n')) {
      if (line.startsWith("Path = ")) current = line.mid(7);
      // An empty current makes the Method line of a folder's block be skipped.
      if (line == "Folder = +") current.clear();
      // The prefix is nine characters long, so "Method = AES-256 Deflate" is kept as "AES-256
      // Deflate".
      if (line.startsWith("Method = ") && !current.isEmpty()) out[current] = line.mid(9);
    }
    return out;
  }
  // Queues one answer for one password sheet. A test that converts twice from the encrypted source
  // calls it before each run.
  void AnswerPassword(const QString& pw) {
    prompter.expect(PromptStep{"dialog", "PasswordSheet", "accept",
                               [pw](QDialog* d) { d->findChild<QLineEdit*>("password")->setText(pw); }});
  }
  QStringList opened;
};

TEST_F(ConvertTest, EncryptedMembersKeepTheirEncryptionAndANewPasswordEncryptsAll) {
  qvops::PictureDoubles pictures;
  PictureSteps::set(pictures.steps());
  QXZipArchive doc;
  MakeSource(doc);
  const QString source = Sh("sha256sum < src.zip");
  AnswerPassword("a");
  auto keep = Convert(doc, "kept.zip", 0);
  Run(doc, keep);
  ASSERT_TRUE(keep->success()) << (keep->lastError() ? keep->lastError()->localizedDescription().value_or("") : "");
  EXPECT_EQ(opened, QStringList{path("kept.zip")});
  const auto methods = Methods(path("kept.zip"));
  // at() throws when the member is missing, so a lost member fails the test as well as a wrong
  // method.
  EXPECT_TRUE(methods.at("x/1.txt").contains("AES-256")) << methods.at("x/1.txt").toStdString();
  EXPECT_FALSE(methods.at("t.txt").contains("AES"));
  // The bundle keeps its stored name, extension and all.
  EXPECT_TRUE(methods.count("App.app/Contents/i.txt"));
  // The password serves the members of x; 7z extracts the clear ones regardless of it.
  Sh("mkdir k && cd k && 7z x -pa ../kept.zip >/dev/null");
  EXPECT_EQ(Sh("cat k/p.jpg"), "jay\n");  // size 0: the picture as it was
  EXPECT_TRUE(pictures.calls().empty());

  // Picture size 1: the copies are resized; with a new password every member is encrypted with it.
  AnswerPassword("a");
  auto all = Convert(doc, "all.zipx", 1, "new");
  Run(doc, all);
  ASSERT_TRUE(all->success());
  // Starts as a failure value, so the check for 0 passes only when the command's exit status has
  // been stored.
  int status = -1;
  Sh("7z t -pnew all.zipx >/dev/null", &status);
  EXPECT_EQ(status, 0);
  for (const auto& [member, method] : Methods(path("all.zipx")))
    if (!method.isEmpty() && !member.endsWith('/')) {
      EXPECT_TRUE(method.contains("AES")) << member.toStdString();
    }
  Sh("mkdir n && cd n && 7z x -pnew ../all.zipx >/dev/null");
  // The picture double marks a resized copy by appending "R" to its bytes: "jay\n" becomes
  // "jay\nR".
  EXPECT_EQ(Sh("cat n/p.jpg"), "jay\nR");
  EXPECT_EQ(Sh("cat n/x/q.jpg"), "pic\nR");
  EXPECT_EQ(Sh("sha256sum < src.zip"), source);  // the source stays as it was
  // Temporary trees may be removed after the operation has ended. Without this wait the next check
  // could still find a folder that is about to go.
  ExtractionTree::waitForLaterRemovals();
  EXPECT_TRUE(QDir(TemporaryFolders::directory()).entryList({"qvConvert*"}, QDir::AllEntries).isEmpty());
}

TEST_F(ConvertTest, AFailedPictureStepWritesNoArchive) {
  qvops::PictureDoubles pictures;
  pictures.failing = "resize";
  PictureSteps::set(pictures.steps());
  QXZipArchive doc;
  MakeSource(doc);
  AnswerPassword("a");
  // The size must not be 0 here, since that option skips the picture steps and the failing one
  // would not be reached.
  auto op = Convert(doc, "small.zip", 3);
  Run(doc, op);
  EXPECT_FALSE(op->success());
  // The source holds two pictures, p.jpg and x/q.jpg. A single call shows that the conversion
  // stops at the first failure.
  EXPECT_EQ(pictures.calls().size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(path("small.zip")));
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ConvertTest, IntoLhaTheEncryptedMembersAreAskedAbout) {
  QXZipArchive doc;
  MakeSource(doc);
  // No password answer is queued for this run: the alert comes first, and cancelling it ends the
  // conversion before a password is needed.
  prompter.expectAlert("holds encrypted items, and LHA archives cannot be encrypted.", "Cancel");
  auto cancelled = Convert(doc, "out.lha");
  Run(doc, cancelled);
  EXPECT_FALSE(QFileInfo::exists(path("out.lha")));
  prompter.expectAlert("holds encrypted items, and LHA archives cannot be encrypted.", "Save Without Encryption");
  AnswerPassword("a");
  // A new password is passed although LHA cannot use it; lhasa then tests the result without being
  // given one.
  auto plain = Convert(doc, "out.lha", 0, "ignored");
  Run(doc, plain);
  ASSERT_TRUE(plain->success());
  int status = -1;
  Sh("lhasa t out.lha >/dev/null", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(ConvertTest, AFilterThatLeavesNothingAndADamagedSourceWriteNothing) {
  QXZipArchive doc;
  // Level 0 stores the members uncompressed, so the 100000 bytes of r.bin lie in the archive as
  // they are. The damage done further down depends on that.
  Sh("mkdir -p t && echo a > t/a.txt && head -c 100000 /dev/urandom > t/r.bin && cd t && zip -q -0 ../src.zip a.txt r.bin");
  Load(doc, path("src.zip"));
  // The one filter includes and excludes the same pattern, so every member it lets in is also
  // thrown out.
  UserDefaults::standard().setObject(
      "Filter", QVariantList{QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{"*.*"}}}});
  prompter.expectAlert("No files were found for this operation - Nothing to do.", "OK");
  auto filtered = Convert(doc, "none.zip");
  filtered->setSelectFilterIndex(0);
  Run(doc, filtered);
  // The alert may be shown after Run has returned, so the test waits until the script is used up.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().join('\n').contains("(none.zip)."));
  EXPECT_FALSE(QFileInfo::exists(path("none.zip")));
  EXPECT_TRUE(opened.isEmpty());

  // Offset 5000 falls inside the stored data of r.bin, past the short a.txt and both headers.
  // Flipping that byte breaks the member's CRC but leaves the directory at the end intact, so the
  // archive still loads and the fault shows only when the data is read.
  Sh("python3 -c \"d=bytearray(open('src.zip','rb').read()); d[5000]^=0xff; open('bad.zip','wb').write(d)\"");
  QXZipArchive bad;
  Load(bad, path("bad.zip"));
  prompter.expectAlert("", "OK");
  auto damaged = Convert(bad, "damaged.zip");
  Run(bad, damaged);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_FALSE(damaged->success());
  EXPECT_FALSE(QFileInfo::exists(path("damaged.zip")));
  EXPECT_TRUE(opened.isEmpty());
  // Checks that no partly written file stays beside the target. Names starting with a dot are
  // listed only with QDir::Hidden.
  EXPECT_EQ(QDir(dir.path()).entryList({".damaged*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// Panels that run the request's own check on the accessory as the user left it.
class CheckingPanels final : public Panels {
 public:
  // Plays the user: it changes the accessory before the request's check runs, so the check sees
  // the final state.
  std::function<void(QWidget* accessory)> fill;
  QString typed;
  int checks = 0, refusals = 0;
  PanelResult runModal(const PanelRequest& request) override {
    if (fill) fill(request.accessory);
    ++checks;
    QString why;
    if (request.validate && !request.validate(typed, &why)) {
      ++refusals;
      // A refused check comes back as a default result, which the convert panel reports as 0 from
      // runModal.
      return {};
    }
    return {true, {typed}, QFileInfo(typed).path()};
  }
  void beginSheet(QWidget*, const PanelRequest& request, std::function<void(PanelResult)> done) override {
    // Calls done before returning, unlike a sheet that waits for the user.
    done(runModal(request));
  }
};

TEST_F(ConvertTest, TheConvertPanelKeepsMismatchedPasswordsOutAndLhaTurnsEncryptionOff) {
  CheckingPanels panels;
  Panels::setShared(&panels);
  panels.typed = path("new.zip");
  auto setPasswords = [](QWidget* a, const QString& p, const QString& v) {
    auto* acc = static_cast<QXZipAndEmailAccessoryViewController*>(a);
    acc->setEncrypt(true);
    acc->passwordFields()->setPassword(p);
    acc->passwordFields()->setVerifyPassword(v);
  };
  panels.fill = [&](QWidget* a) { setPasswords(a, "one", "two"); };
  QXConvertPanel refused;
  EXPECT_EQ(refused.runModal(), 0);
  EXPECT_EQ(panels.refusals, 1);
  panels.fill = [&](QWidget* a) {
    setPasswords(a, "same", "same");
    // Index 1 is zipx. The typed name ends in .zip, so the panel has to change the extension
    // itself to give new.zipx.
    static_cast<QXZipAndEmailAccessoryViewController*>(a)->setFormatSelectionIndex(1);
  };
  QXConvertPanel zipx;
  EXPECT_EQ(zipx.runModal(), 1);
  EXPECT_EQ(zipx.archivePath(), path("new.zipx"));
  EXPECT_EQ(zipx.password(), "same");
  EXPECT_EQ(zipx.selectedArchiveType(), "com.quova.zipx-archive");
  panels.fill = [&](QWidget* a) {
    setPasswords(a, "same", "same");
    // Index 2 is LHA. The passwords match and encryption was on, yet the panel must hand back no
    // password.
    static_cast<QXZipAndEmailAccessoryViewController*>(a)->setFormatSelectionIndex(2);
  };
  QXConvertPanel lha;
  EXPECT_EQ(lha.runModal(), 1);
  EXPECT_EQ(lha.archivePath(), path("new.lha"));
  EXPECT_TRUE(lha.password().isEmpty());
  // panels is a local, so the shared pointer to it is taken back before it goes out of scope.
  Panels::setShared(nullptr);
}

// The convert panel's filter is optional: none until its box is ticked, then the chosen one. The
// photo size is read as the resize option itself.
TEST_F(ConvertTest, TheConvertPanelTakesAFilterOnlyWhenAskedAndThePhotoSizeAsItsOption) {
  UserDefaults::standard().setObject(
      "Filter", QVariantList{QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}},
                             QVariantMap{{"IncludeFilterList", QStringList{"*.jpg"}}}});
  CheckingPanels panels;
  Panels::setShared(&panels);
  panels.typed = path("new.zip");
  const struct {
    bool tick;
    int size;
    // Expected filter index: -1 stands for no filter, 1 for the "*.jpg" entry above.
    qint64 filter;
  } cases[] = {{false, 5, -1}, {true, 0, 1}, {true, 6, 1}};
  for (const auto& c : cases) {
    panels.fill = [&](QWidget* a) {
      auto* acc = static_cast<QXZipAndEmailAccessoryViewController*>(a);
      EXPECT_FALSE(acc->filterButton()->isHidden());
      EXPECT_EQ(acc->filterSelectButton()->isEnabled(), false);
      acc->filterSelectButton()->setCurrentIndex(1);
      // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test sends it
      // itself. The choice is made while the popup is still disabled and must hold once the box is
      // ticked.
      emit acc->filterSelectButton()->activated(1);
      if (c.tick) acc->filterButton()->setChecked(true);
      EXPECT_EQ(acc->filterSelectButton()->isEnabled(), c.tick);
      acc->imagePopup()->setCurrentIndex(c.size);
    };
    QXConvertPanel panel;
    ASSERT_EQ(panel.runModal(), 1);
    EXPECT_EQ(panel.selectFilterIndex(), c.filter) << c.tick;
    EXPECT_EQ(panel.selectedResizeOption(), c.size);
  }
  Panels::setShared(nullptr);
}

TEST_F(ConvertTest, Screens) {
  PanelRequest request;
  request.kind = PanelRequest::Kind::Save;
  request.title = "Convert Zip File";
  request.prompt = "Convert";
  request.directory = dir.path();
  request.fileName = "photos";
  auto* accessory = new QXZipAndEmailAccessoryViewController;
  accessory->setFilterOptional(true);
  accessory->setFormatSelectionIndex(1);
  accessory->setEncrypt(true);
  accessory->passwordFields()->setPassword("pw");
  request.accessory = accessory;
  PanelDialog panel(request, nullptr);
  panel.resize(760, 640);
  panel.show();
  // Lets the pending layout and paint events run before the picture is taken.
  QCoreApplication::processEvents();
  qvtest::SaveScreens(&panel, "convert-panel");
}

}  // namespace

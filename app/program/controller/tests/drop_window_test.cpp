// The drop window end to end in the assembled application: a new zip of twelve files (listed by
// unzip, sources unchanged, its folder remembered, recent once added), files left out and named, a
// dropped file refused as the target, adds to an open and to a recent archive, zip and e-mail
// (encrypted with the window's password, then mailed) or with no file left, LHA turning encryption off, which archives are listed, the page heights, the password
// indicator, a cancelled save panel, the base path, the cloud download match, a window that goes while
// it copies; screens of every page.
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include <QDir>
#include <QRegularExpression>

#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/Beep.h"
#include "platform/MailComposer.h"
#include "program/controller/QXDetailZipIconViewController.h"
#include "program/controller/tests/DropFixture.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingMailComposer.h"

using namespace quova;

namespace {

// Drives the drop window in the assembled application. A test writes files under root, opens a
// window on them with drop(), queues the answers for the save panel and the prompts, and then
// presses the window's own controls. The work goes on after a press returns, so the tests wait for
// a sign of it (a document, a used-up prompt, an empty dragNDropControllers()) and then for
// waitIdle() before they read an archive from disk. Answers have to be queued before the press
// that needs them. A window that hands its files over leaves dragNDropControllers(), while one
// whose target is refused or damaged stays in it.
class DropWindowTest : public qvdrop::DropTest {
 protected:
  // Sizes run from 1000 to 1370 bytes in steps of 37 and the fill letters from a to k, so no two
  // of these files have the same hash and a mix-up among the sources would show.
  QStringList twelveFiles() {
    QStringList files;
    for (int i = 0; i < 11; ++i) files << write(QString("in/note%1.txt").arg(i), QByteArray(1000 + i * 37, 'a' + i));
    files << write("in/photo.jpg", QByteArray(5000, '\x7f'));
    return files;
  }
  // Zips from inside zsrc so that the member is stored under its bare name. Both names go into the
  // shell command unquoted and must hold no spaces. The check is an EXPECT because an ASSERT
  // cannot be used in a function that returns a value, so a failed zip does not stop the caller.
  QString makeZip(const QString& name, const QString& member = "old.txt") {
    write("zsrc/" + member, "old member");
    EXPECT_EQ(sh("cd zsrc && zip -q ../" + name + " " + member), 0);
    return root + "/" + name;
  }
};

}  // namespace

TEST_F(DropWindowTest, TwelveFilesBecomeANewZipAndTheSourcesStayAsTheyWere) {
  const QStringList files = twelveFiles();
  // Hashed before the drop, so that a change made at any later step, from the opening of the
  // window to the end of the zipping, is noticed.
  QList<QByteArray> before;
  for (const QString& f : files) before << sha256(f);
  QDir().mkpath(root + "/out");
  auto* w = drop(files);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->window()->isVisible());
  EXPECT_EQ(w->filenames(), files);
  // The panel is answered with a name that has no extension, which leaves it to the window to
  // complete it.
  panels.answer({true, {root + "/out/batch"}, root + "/out"});
  w->newZipButton()->click();
  const QString zip = root + "/out/batch.zip";  // the format's extension is added
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller().documentForURL(zip) != nullptr; }, 10000));
  ASSERT_TRUE(waitIdle());
  // The recent entry has a wait of its own, because an idle application does not prove that the
  // archive has been noted yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller().recentDocuments().contains(zip); }, 10000));
  QStringList names;
  for (const QString& f : files) names << QFileInfo(f).fileName();
  // The lists are compared position by position, so the expected one is put in string order:
  // note0.txt, note1.txt, note10.txt, note2.txt and so on, with photo.jpg last.
  names.sort();
  EXPECT_EQ(members(zip), names);
  for (int i = 0; i < files.size(); ++i) EXPECT_EQ(sha256(files[i]), before[i]) << files[i].toStdString();
  // The setting holds the folder as a file URL string and not as a plain path.
  EXPECT_EQ(UserDefaults::standard().stringForKey("PrefsNewFileSaveLocation"), QUrl::fromLocalFile(root + "/out").toString());
  EXPECT_TRUE(app->delegate().dragNDropControllers().isEmpty());
  ASSERT_EQ(panels.requests().size(), 1);
  EXPECT_EQ(panels.requests()[0].allowedExtensions, QStringList{"zip"});
  // The next window's save panel starts in that folder.
  auto* next = drop({files.first()});
  next->newZipButton()->click();
  // The wait ends as soon as a second request exists, and the assertion after it rejects a surplus
  // one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return panels.requests().size() >= 2; }, 20000));
  ASSERT_EQ(panels.requests().size(), 2);
  EXPECT_EQ(panels.requests()[1].directory, root + "/out");
  EXPECT_TRUE(next->window()->isVisible());  // cancelled: the window stays
}

TEST_F(DropWindowTest, FilesThatCannotBeCopiedOrShareANameAreNamedAndTheRestAdded) {
  // Both files would be stored as same.txt, so only one can go in. The first in drop order wins,
  // which the content read back with unzip shows.
  const QString a = write("one/same.txt", "first"), b = write("two/same.txt", "second");
  const QString gone = write("gone.txt", "soon gone");
  const QString kept = write("kept.txt", "kept");
  auto* w = drop({a, b, gone, kept});
  // Removed only after the drop, so the window has already taken the path and the loss comes up
  // when the files are copied.
  QFile::remove(gone);
  panels.answer({true, {root + "/left.zip"}, root});
  QString warned;
  prompter.expect({"alert", "Some files could not be added - They were left out.", "OK", {}});
  w->newZipButton()->click();
  const QString zip = root + "/left.zip";
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  ASSERT_TRUE(waitIdle());
  // The alert can be answered before the archive is on disk. The file is therefore awaited by
  // itself, followed by another wait for idle, so that the member list is read from a finished
  // zip.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(zip); }, 10000));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(members(zip), (QStringList{"kept.txt", "same.txt"}));
  EXPECT_EQ(run("unzip -p '" + zip + "' same.txt"), "first");
  const QString log = prompter.log().join("\n");
  // The log must hold the full path, since the bare name same.txt would not tell which of the two
  // was left out.
  EXPECT_TRUE(log.contains(b)) << log.toStdString();
  EXPECT_TRUE(log.contains(gone)) << log.toStdString();
  EXPECT_FALSE(log.contains(kept)) << log.toStdString();
}

TEST_F(DropWindowTest, ADroppedFileIsNeverTheNewArchive) {
  const QString target = write("keep/mine.zip", "not an archive, and mine");
  const QString other = write("keep/other.txt", "other");
  auto* w = drop({target, other});
  // The panel returns the path of one of the dropped files, so that making the archive would
  // overwrite a source.
  panels.answer({true, {target}, root + "/keep"});
  prompter.expect({"alert", "The archive cannot replace a file being added.", "OK", {}});
  w->newZipButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 5000));
  // Gives the events that follow the alert a moment to run; a window that closed late would
  // otherwise pass the next check.
  QTest::qWait(20);
  EXPECT_TRUE(w->window()->isVisible());
  EXPECT_EQ(app->delegate().dragNDropControllers().size(), 1);
  // The expected hash is computed from the literal, in hex as sha256() gives it, so the file must
  // still hold exactly the bytes written above.
  EXPECT_EQ(sha256(target), QCryptographicHash::hash("not an archive, and mine", QCryptographicHash::Sha256).toHex());
}

TEST_F(DropWindowTest, AddingToAnOpenArchiveAndToARecentOne) {
  const QString open = makeZip("open.zip");
  QString error;
  Document* d = controller().openDocumentWithContentsOfURL(open, true, &error);
  ASSERT_NE(d, nullptr) << error.toStdString();
  ASSERT_TRUE(waitIdle());
  const QString added = write("new/added.txt", "added");
  auto* w = drop({added});
  w->toolbarItemPressed(w->addZipItem());
  // With an archive open the page starts on the list of open archives, and zipButton() is pressed
  // below without choosing a row, so its single entry has to be selected from the start.
  ASSERT_FALSE(w->recentListShown());
  ASSERT_EQ(w->currentlyOpen().size(), 1);
  // Compares by identity: the entry must refer to the document that is already open and not to a
  // second one for the same file.
  EXPECT_EQ(w->currentlyOpen()[0].archive.data(), d);
  w->zipButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->delegate().dragNDropControllers().isEmpty(); }, 10000));
  // The window leaves the list when it hands over its files, which may be before the archive is
  // written, so the member list is read only after this.
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(members(open), (QStringList{"added.txt", "old.txt"}));

  // A recent archive that is not open is opened, then added to.
  const QString recent = makeZip("recent.zip", "r.txt");
  controller().noteNewRecentDocument(recent);
  auto* r = drop({added});
  r->toolbarItemPressed(r->addZipItem());
  // The archive from the first half is still open, so the page would start on the open list and
  // has to be switched.
  r->showRecentlyOpened();
  r->recentlyOpenedScroll()->setCurrentRow(0);
  // The archive noted last heads the list, so row 0 is the one just noted. This is checked before
  // the press, because the wrong row would add to another archive.
  ASSERT_EQ(r->recentlyOpened()[0].url.toLocalFile(), recent);
  r->zipPressed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->delegate().dragNDropControllers().isEmpty(); }, 10000));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(members(recent), (QStringList{"added.txt", "r.txt"}));
  EXPECT_NE(controller().documentForURL(recent), nullptr);
}

TEST_F(DropWindowTest, ADamagedArchiveChosenOnTheAddPageGivesItsLoadErrorAndTheWindowStays) {
  const QString broken = makeZip("broken.zip");
  // A zip keeps its directory of members at the end, so cutting off the second half leaves a file
  // that cannot be listed.
  ASSERT_TRUE(QFile::resize(broken, QFileInfo(broken).size() / 2));
  // Taken after the cut, since the test is about the damaged file staying as it is.
  const QByteArray before = sha256(broken);
  const QString good = makeZip("good.zip", "g.txt");
  controller().noteNewRecentDocument(good);
  // Noted after the good archive, so that the damaged one stands in row 0.
  controller().noteNewRecentDocument(broken);
  const QString added = write("new/added.txt", "added");
  auto* w = drop({added});
  w->toolbarItemPressed(w->addZipItem());
  w->showRecentlyOpened();
  w->recentlyOpenedScroll()->setCurrentRow(0);
  ASSERT_EQ(w->recentlyOpened()[0].url.toLocalFile(), broken);
  prompter.expect({"alert", "Quova", "OK", {}});
  w->zipPressed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  ASSERT_TRUE(waitIdle());
  // The document that failed to load must leave the controller as well, or the path would go on
  // counting as open.
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller().documentForURL(broken) == nullptr; }, 10000));
  // Leaves time for a late close of the window or a second alert, which the checks below or the
  // prompter would catch.
  QTest::qWait(100);
  EXPECT_TRUE(prompter.log().join("\n").contains("Cannot open file 'broken.zip'. It does not appear to be a valid archive."))
      << prompter.log().join("\n").toStdString();
  EXPECT_TRUE(w->window()->isVisible());
  // Visible is not enough: the window must also take input, because the rest of the test uses it
  // again.
  EXPECT_TRUE(w->window()->isEnabled());
  EXPECT_EQ(app->delegate().dragNDropControllers().size(), 1);
  EXPECT_EQ(w->filenames(), QStringList{added});
  EXPECT_EQ(sha256(broken), before);
  // The window still adds the dropped file elsewhere.
  w->showRecentlyOpened();
  // The good archive is looked up by path, since its row depends on what the failed load did to
  // the list. The value -1 stands for not found and stops the test below.
  int row = -1;
  for (int i = 0; i < w->recentlyOpened().size(); ++i)
    if (w->recentlyOpened()[i].url.toLocalFile() == good) row = i;
  ASSERT_GE(row, 0);
  w->recentlyOpenedScroll()->setCurrentRow(row);
  w->zipPressed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->delegate().dragNDropControllers().isEmpty(); }, 10000));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(members(good), (QStringList{"added.txt", "g.txt"}));
}

TEST_F(DropWindowTest, ZipAndEmailMailsTheEncryptedArchiveOrMakesNothingWithoutFiles) {
  RecordingMailComposer mail;
  // The composer lives on this test's stack, so the shared pointer has to be cleared before it
  // goes.
  MailComposer::setShared(&mail);
  const QString photo = write("mail/p.jpg", QByteArray(3000, 'p'));
  auto* w = drop({photo});
  w->toolbarItemPressed(w->zipAndEMailItem());
  w->setEncrypt(true);
  w->setPasswords("pw", "pw");
  w->setImageQualitySelectionIndex(3);
  w->emailButton()->click();
  EXPECT_FALSE(w->window()->isVisible());  // closed before the work starts
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->delegate().dragNDropControllers().isEmpty(); }, 10000));
  QXZipArchive* mailed = nullptr;
  // The archive has a temporary path the test does not know in full, so it is found by the folder
  // name in it. The cast also gives null for a document of another class.
  for (Document* d : controller().documents())
    if (d->filePath().contains("QuovaMacZipNEmail")) mailed = qobject_cast<QXZipArchive*>(d);
  ASSERT_NE(mailed, nullptr);
  auto* vc = dynamic_cast<QXZipArchiveViewController*>(mailed->delegate().get());
  ASSERT_NE(vc, nullptr);
  // The drop window has already gone, so the order to mail must be held by the archive's own view
  // controller.
  EXPECT_TRUE(vc->emailAfterSuccessfulAdd());
  ASSERT_TRUE(waitIdle());
  ASSERT_TRUE(QTest::qWaitFor([&] { return members(mailed->filePath()) == QStringList{"p.jpg"}; }, 10000));
  // The member is encrypted with the window's password (AES, which unzip cannot read): a wrong one
  // fails the test.
  EXPECT_EQ(sh("7z t -ppw '" + mailed->filePath() + "' >/dev/null 2>&1"), 0);
  // Testing with the right password would also succeed on a plain archive, so the listing has to
  // show the encryption mark as a whole line.
  EXPECT_EQ(sh("7z l -slt '" + mailed->filePath() + "' | grep -qx 'Encrypted = +'"), 0);
  EXPECT_NE(sh("7z t -pwrong '" + mailed->filePath() + "' >/dev/null 2>&1"), 0);
  EXPECT_TRUE(QFileInfo::exists(photo));
  // Once added, the archive itself is mailed, and no password goes into the message.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 1; }, 10000));
  EXPECT_EQ(mail.messages().first().attachments, QStringList{mailed->filePath()});
  EXPECT_FALSE(mail.messages().first().body.contains("pw"));

  // A filter that leaves nothing: the no-files message, no archive.
  UserDefaults::standard().setObject("Filter", QVariantList{QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{}}},
                                                           QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{"*.jpg"}}}});
  // The mailed archive is still open, so the later check is against this count and not against
  // zero.
  const int documents = int(controller().documents().size());
  auto* none = drop({photo});
  none->toolbarItemPressed(none->zipAndEMailItem());
  // Entry 1 is the second filter, which takes *.* but leaves out *.jpg. The only dropped file is
  // p.jpg, so nothing remains to be zipped.
  none->filterSelectAction(none->filterMenu(2), 1);
  EXPECT_EQ(none->filterMenu(0)->currentIndex(), 1);  // the three menus alike
  EXPECT_EQ(none->selectFilterIndex(), 1);
  prompter.expect({"alert", "No files were found for this operation - Nothing to do.", "OK", {}});
  none->emailButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000)) << prompter.log().join("\n").toStdString();
  EXPECT_EQ(controller().documents().size(), documents);
  // Still the one message from the first half: the run without files must not mail.
  EXPECT_EQ(mail.count(), 1);
  MailComposer::setShared(nullptr);
  // The temporary archive is closed without saving at the end.
  prompter.expect({"dialog", "CloseSaveWindow", "0", {}});
}

TEST_F(DropWindowTest, EncryptionNeedsMatchingPasswordsAndLhaTurnsItOff) {
  const QString f = write("e/a.txt", "a");
  auto* w = drop({f});
  w->setEncrypt(true);
  // The counter keeps running across presses, so the checks use differences from this value.
  const int beeps = Beep::count();
  w->toolbarItemPressed(w->zipAndEMailItem());
  w->emailButton()->click();  // no password
  EXPECT_EQ(Beep::count() - beeps, 1);
  EXPECT_TRUE(w->window()->isVisible());
  // The indicator follows the typing in a plain field.
  w->passwordFields(2)->setShowPassword(true);
  // With the password shown there is only one field to type in, and the verification has to follow
  // it: abc typed once counts as a match.
  QTest::keyClicks(w->passwordFields(2)->visiblePasswordField(), "abc");
  EXPECT_EQ(w->verifyPassword(), "abc");
  EXPECT_EQ(w->matchImage(), "pwd_ok");
  EXPECT_EQ(w->matchIndicator(0)->property("image").toString(), "pwd_ok");
  w->passwordFields(2)->setShowPassword(false);
  // The hidden fields take over abc in both, so one more letter in the verify field alone makes
  // the pair differ.
  QTest::keyClicks(w->passwordFields(2)->verifyPasswordField(), "x");
  EXPECT_EQ(w->matchImage(), "pwd_no");
  w->setPasswords("", "");
  // Two empty passwords are equal but show no mark at all, neither match nor mismatch.
  EXPECT_EQ(w->matchImage(), "");
  // The pages share one pair.
  w->setPasswords("same", "same");
  EXPECT_EQ(w->passwordFields(1)->password(), "same");
  // LHA: no encryption on the new-zip and e-mail pages.
  w->setSelectedFormatIndex(2);
  EXPECT_FALSE(w->encryptionEnabled());
  // Encryption was switched on at the start of this test, so the format has to take the choice
  // back and not merely disable the boxes.
  EXPECT_FALSE(w->encrypt());
  EXPECT_FALSE(w->encryptBox(0)->isEnabled());
  EXPECT_FALSE(w->encryptBox(2)->isEnabled());
  w->setSelectedFormatIndex(1);
  EXPECT_TRUE(w->encryptBox(0)->isEnabled());
  EXPECT_EQ(QXDragNDropWindowController::pathExtensionForIndex(1), "zipx");
  EXPECT_EQ(QXDragNDropWindowController::selectedArchiveTypeForIndex(2), "public.archive.lha");
  // Index 3 has no archive type and gives an empty string.
  EXPECT_EQ(QXDragNDropWindowController::selectedArchiveTypeForIndex(3), "");

  // An LHA archive chosen in the add page turns the add page's encryption off.
  write("lsrc/l.txt", "l");
  ASSERT_EQ(sh("cd lsrc && lha aq ../arc.lha l.txt >/dev/null"), 0);
  controller().noteNewRecentDocument(root + "/arc.lha");
  auto* l = drop({f});
  l->toolbarItemPressed(l->addZipItem());
  ASSERT_EQ(l->recentlyOpened().size(), 1);
  ASSERT_TRUE(l->recentlyOpened()[0].url.toLocalFile().endsWith(".lha"));
  l->recentlyOpenedScroll()->setCurrentRow(0);
  // Switched on after the LHA row is selected, so this shows that the choice is refused while such
  // an archive is the target. The add page has its own setting, apart from that of the other two
  // pages.
  l->setAddZipEncrypt(true);
  EXPECT_FALSE(l->addZipEncryptionEnabled());
  EXPECT_FALSE(l->addZipEncrypt());
  EXPECT_FALSE(l->encryptBox(1)->isEnabled());
}

TEST_F(DropWindowTest, OnlyZipZipxAndLhaArchivesAreListedAndTheRecentListShowsWhenNoneIsOpen) {
  write("s/m.txt", "m");
  ASSERT_EQ(sh("cd s && zip -q ../a.zip m.txt && cp ../a.zip ../b.zipx && 7z a -bd ../c.7z m.txt >/dev/null"), 0);
  write("d.rar", "Rar!\x1a\x07\x00");
  // The controller is given all four kinds, so the narrowing to two must come from the window's
  // list.
  for (const QString n : {"a.zip", "b.zipx", "c.7z", "d.rar"}) controller().noteNewRecentDocument(root + "/" + n);
  auto* w = drop({root + "/s/m.txt"});
  QStringList listed;
  for (const auto& i : w->recentlyOpened()) listed << QFileInfo(i.url.toLocalFile()).fileName();
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"a.zip", "b.zipx"}));
  EXPECT_TRUE(w->currentlyOpen().isEmpty());
  EXPECT_TRUE(w->recentListShown());
  EXPECT_TRUE(w->recentlyOpenedRadioButton()->isChecked());
  EXPECT_FALSE(w->currentlyOpenedRadioButton()->isEnabled());
  EXPECT_EQ(w->recentlyOpenedScroll()->currentRow(), 0);  // the first item starts selected
  w->toolbarItemPressed(w->addZipItem());
  qvtest::SaveScreens(w->window(), "drop-window-add-recent");
  // The first row starts selected, so without this the press below would add to that archive
  // instead of beeping.
  w->recentlyOpenedScroll()->clearSelection();
  const int beeps = Beep::count();
  w->zipPressed();  // nothing chosen
  EXPECT_EQ(Beep::count() - beeps, 1);
}

TEST_F(DropWindowTest, ThePagesKeepTheTopEdgeAndTheShownPageChangesNothing) {
  auto* w = drop({write("p/x.txt", "x")});
  QWidget* win = w->window();
  win->move(100, 120);
  QTest::qWait(10);
  // Read back after the move, because the window system may place the window somewhere other than
  // the requested position.
  const int top = win->geometry().top();
  EXPECT_EQ(win->height(), 365);
  EXPECT_TRUE(w->saveAccessories()->isVisible());
  qvtest::SaveScreens(win, "drop-window-new-zip");
  w->toolbarItemPressed(w->addZipItem());
  EXPECT_EQ(win->height(), 555);
  EXPECT_EQ(win->geometry().top(), top);
  EXPECT_TRUE(w->addToZipView()->isVisible());
  EXPECT_FALSE(w->saveAccessories()->isVisible());
  // 600 differs from the page's own height of 555, so a second press that laid the page out again
  // would show as a jump back.
  win->resize(win->width() + 40, 600);
  w->toolbarItemPressed(w->addZipItem());  // already shown
  EXPECT_EQ(win->height(), 600);
  w->toolbarItemPressed(w->zipAndEMailItem());
  // A real change of page sets the new page's height even after the window was resized by hand,
  // here from 600 down to 365.
  EXPECT_EQ(win->height(), 365);
  EXPECT_EQ(win->geometry().top(), top);
  EXPECT_TRUE(w->zipAndMailView()->isVisible());
  qvtest::SaveScreens(win, "drop-window-email");
}

TEST_F(DropWindowTest, ACancelledSavePanelKeepsTheWindowAndItsChoices) {
  auto* w = drop({write("c/x.txt", "x")});
  w->setSelectedFormatIndex(1);
  w->setEncrypt(true);
  w->setPasswords("pw", "pw");
  // The first value is the panel's outcome: false stands for cancelled, and no path comes with it.
  panels.answer({false, {}, root});
  w->newZipPressed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panels.requests().isEmpty(); }, 20000));
  EXPECT_TRUE(w->window()->isVisible());
  EXPECT_EQ(w->selectedFormatIndex(), 1);
  EXPECT_TRUE(w->encrypt());
  EXPECT_EQ(w->password(), "pw");
  ASSERT_EQ(panels.requests().size(), 1);
  EXPECT_EQ(panels.requests()[0].allowedExtensions, QStringList{"zipx"});
  // The save panel refuses while the passwords differ.
  w->setPasswords("pw", "other");
  QString why;
  // The check reads the window's passwords at the time it is called, so the recorded request can
  // be asked again after the panel has closed, for as long as the window lives.
  EXPECT_FALSE(panels.requests()[0].validate(root + "/a.zipx", &why));
  w->setPasswords("pw", "pw");
  EXPECT_TRUE(panels.requests()[0].validate(root + "/a.zipx", &why));
}

TEST_F(DropWindowTest, TheBasePathAndTheCloudDownloadMatch) {
  struct Case {
    QStringList paths;
    QString base;
  };
  // The base is the deepest folder common to the paths: /a/b/x.txt and /a/c/y.txt share only /a.
  // One relative path among them leaves no common folder and gives an empty string, while a file
  // directly under the root gives / and not an empty string.
  const Case cases[] = {
      {{"/a/b/x.txt"}, "/a/b"},
      {{"/a/b/x.txt", "/a/c/y.txt"}, "/a"},
      {{"x.txt", "/a/y.txt"}, ""},
      {{"/x.txt"}, "/"},
      {{"/a/b/x.txt", "/a/b/c/y.txt"}, "/a/b"},
  };
  for (const Case& c : cases) EXPECT_EQ(QXDragNDropWindowController::basePathForFiles(c.paths), c.base) << c.paths.join(",").toStdString();
  const QString awaited = "/t/PickerDownloadAndUploadSubFolder/acct/1700000000/Dropbox/a.zip";
  // The numbered folder may differ between two downloads of the same archive, here 1700000999
  // against 1700000000. The account folder and the file name must agree, as the next two checks
  // show.
  EXPECT_TRUE(QXDragNDropWindowController::sameCloudArchive("/t/PickerDownloadAndUploadSubFolder/acct/1700000999/Dropbox/a.zip", awaited));
  EXPECT_FALSE(QXDragNDropWindowController::sameCloudArchive("/t/PickerDownloadAndUploadSubFolder/acct/1700000999/Dropbox/b.zip", awaited));
  EXPECT_FALSE(QXDragNDropWindowController::sameCloudArchive("/t/PickerDownloadAndUploadSubFolder/other/1700000999/Dropbox/a.zip", awaited));
  // Equal paths alone do not match: these lack the download subfolder and the levels below it.
  EXPECT_FALSE(QXDragNDropWindowController::sameCloudArchive("a/b", "a/b"));
}

TEST_F(DropWindowTest, TheQuitClosesTheDropWindows) {
  drop({write("q/x.txt", "x")});
  // Without a registered window the wait below would succeed at once and prove nothing.
  ASSERT_EQ(app->delegate().dragNDropControllers().size(), 1);
  app->delegate().terminateApplication();
  // The quit may wait a moment for the last usage event.
  EXPECT_TRUE(QTest::qWaitFor([&] { return app->delegate().dragNDropControllers().isEmpty(); }, 5000));
}

TEST_F(DropWindowTest, AWindowThatGoesWhileItCopiesLeavesNoCopyingBehind) {
  QStringList files;
  // 400 files of 64 KiB make 25 MiB, enough that the copying is likely to be still under way when
  // the window is deleted.
  for (int i = 0; i < 400; ++i) files << write(QString("many/f%1.bin").arg(i), QByteArray(64 * 1024, char('a' + i % 26)));
  auto* w = drop(files);
  ASSERT_NE(w, nullptr);
  w->toolbarItemPressed(w->zipAndEMailItem());
  // On Linux this folder has one entry for each thread of the process, so its size is the number
  // of threads.
  const auto threads = [] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
  const qsizetype before = threads();
  const int documents = int(controller().documents().size());
  // No events are processed between this press and the deletion, so a hand-over posted to the main
  // thread can only arrive after the window has gone.
  w->emailButton()->click();
  delete w;  // the copying thread is done once its window has gone
  EXPECT_EQ(threads(), before);
  // Its hand-over finds the window gone: no archive, no prompt.
  QCoreApplication::processEvents();
  QTest::qWait(50);
  EXPECT_EQ(controller().documents().size(), documents);
  // A plain delete must take the window out of the delegate's list as well, or the list would keep
  // an entry for a freed object.
  EXPECT_TRUE(app->delegate().dragNDropControllers().isEmpty());
}

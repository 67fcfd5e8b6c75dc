// Mailing from the window with real Zip archives and the recording mail composer: the share source of
// each kind of sender, the archive mailed as it is without pictures, the photo-size sheet for pictures
// (Cancel mails nothing, a size mails a shrunk copy and leaves the archive as it was), no network and a
// split set (their alerts only), and convert and e-mail: the sheet, then "Zipped Attachments.zip" of the
// entries selected when it ended; nothing selected, nothing.
#include <QAction>
#include <QCryptographicHash>
#include <QImage>
#include <QMenuBar>

#include "ArchiveWindowFixture.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/MailComposer.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingMailComposer.h"
#include "ui/sharing/QXEmailImageResizeController.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;
using Sender = QXZipArchiveViewController::ShareSender;

namespace {

// A file that can't be opened gives an empty array instead of an error.
QByteArray sha(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

class EmailCommandsTest : public qvwin::ArchiveWindowTest {
 protected:
  // Takes the place of the shared mail composer and keeps each message, so nothing is really sent.
  RecordingMailComposer mail;

  void SetUp() override {
    WindowTest::SetUp();
    MailComposer::setShared(&mail);
  }
  void TearDown() override {
    // The window closes while the recorder is still installed. The shared pointer is cleared
    // afterwards, before `mail` is destroyed with the fixture.
    closeWindow();
    MailComposer::setShared(nullptr);
    ArchiveWindowTest::TearDown();
  }
  void open(const QString& file) { ArchiveWindowTest::open(file, "zip", {1000, 600}); }
  // notes.txt and, with a picture, photo.png (1600 × 1200).
  QString makeArchive(bool picture, const QString& name = "mail.zip") {
    WriteFile(path("s/notes.txt"), "notes");
    QStringList members{"notes.txt"};
    if (picture) {
      // Large enough to be shrunk: the tests later compare the mailed picture's width with these
      // 1600 pixels.
      QImage image(1600, 1200, QImage::Format_RGB32);
      image.fill(QColor(200, 80, 40));
      EXPECT_TRUE(image.save(path("s/photo.png")));
      members << "photo.png";
    }
    Sh(path("s"), "zip -q ../" + name + " " + members.join(' '));
    return path(name);
  }
  void select(const QStringList& names) {
    QList<QXZipEntry*> entries;
    // The names are paths inside the open archive, so a file in a subfolder would need its folder
    // in front.
    for (const QString& n : names) entries << doc->rootFolder()->entryForPath(n);
    vc()->currentViewObjectController()->setSelectedObjects(entries);
  }
  // `meanwhile` runs while the sheet is up.
  void expectPhotoSheet(const QString& answer, int size, std::function<void()> meanwhile = {}) {
    // The answer "0" stands for Cancel and "1" for going ahead. `size` and `meanwhile` are
    // captured by value because the step runs after this method has returned.
    prompter.expect(PromptStep{"dialog", "EmailImageResizeSheet", answer, [size, meanwhile](QDialog* d) {
                                 auto* sheet = static_cast<QXEmailImageResizeController*>(d);
                                 // The size is chosen before `meanwhile` runs, and both happen
                                 // before the sheet gets its answer.
                                 sheet->setImageQualitySelectionIndex(size);
                                 qvtest::SaveScreens(d, "email_photo_size_sheet");
                                 if (meanwhile) meanwhile();
                               }});
  }
  // `n` is the total since the test began, not the number of new messages: a second mail is
  // awaited with mailed(2).
  bool mailed(int n) { return WaitFor([&] { return mail.count() == n; }, 30000); }
};

}  // namespace

TEST(ShareSource, EachKindOfSenderHasItsSource) {
  const std::pair<Sender, const char*> table[] = {
      {Sender::ToolbarGroup, "Ribbon"}, {Sender::MenuItem, "ActionsMenu"}, {Sender::Button, "ActionsPane"}, {Sender::Other, ""}};
  for (const auto& [sender, source] : table) EXPECT_EQ(QXZipArchiveViewController::shareSourceForSender(sender), source);
}

TEST_F(EmailCommandsTest, AnArchiveWithoutPicturesIsMailedAsItIs) {
  open(makeArchive(false));
  QAction* item = window->findChild<QAction*>("composeMailAndOrderFront");
  ASSERT_NE(item, nullptr);
  item->trigger();
  ASSERT_TRUE(mailed(1));
  // The attachment is the archive's own path, so no copy was made on the way.
  EXPECT_EQ(mail.messages().first().attachments, QStringList{path("mail.zip")});
  // The touch bar's mail button does the same.
  vc()->performTouchBarAction("composeMailAndOrderFront:", 0, {});
  ASSERT_TRUE(mailed(2));
  EXPECT_EQ(mail.messages().last().attachments, QStringList{path("mail.zip")});
}

TEST_F(EmailCommandsTest, PicturesAreOfferedToBeShrunkOnACopy) {
  const QString zip = makeArchive(true);
  const QByteArray before = sha(zip);
  open(zip);
  ASSERT_TRUE(doc->hasImages());
  // The action pane's resize choice picks the sheet's first size.
  c->actionPane.needResizePhotos = true;
  // The pane's choice and the sheet's index differ by one: 2 here must give index 3, the value
  // checked next.
  c->actionPane.resizePhotosSelected = 2;
  EXPECT_EQ(vc()->photoSizeIndex(), 3);
  expectPhotoSheet("0", 3);
  vc()->composeMailAndOrderFront(Sender::MenuItem);
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  // Cancelling leaves nothing to wait for, so a mail sent late gets 200 ms to show up before the
  // count is checked.
  QTest::qWait(200);
  EXPECT_EQ(mail.count(), 0) << "Cancel mails nothing";

  expectPhotoSheet("1", 5);
  vc()->composeMailAndOrderFront(Sender::ToolbarGroup);
  ASSERT_TRUE(mailed(1));
  const QStringList attached = mail.messages().first().attachments;
  ASSERT_EQ(attached.size(), 1);
  // The path must differ while the file name stays "mail.zip": the copy lies in another folder,
  // and the recipient sees the name of the original.
  EXPECT_NE(attached.first(), zip) << "a shrunk copy goes";
  EXPECT_EQ(QFileInfo(attached.first()).fileName(), "mail.zip");
  const QString out = path("out");
  QDir().mkpath(out);
  Sh(out, "unzip -q '" + attached.first() + "' photo.png");
  // The picture is unpacked from the mailed copy to show that the image inside really became
  // smaller.
  EXPECT_LT(QImage(out + "/photo.png").width(), 1600);
  EXPECT_EQ(sha(zip), before) << "the archive itself is unchanged";
}

TEST_F(EmailCommandsTest, AReadOnlyArchiveWithPicturesIsMailedAsItIsWithoutTheSheet) {
  const QString zip = makeArchive(true, "locked.zip");
  // The permissions are changed before opening, because the check below expects the opened
  // document to know that it is read-only.
  ASSERT_TRUE(QFile::setPermissions(zip, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  open(zip);
  ASSERT_TRUE(doc->hasImages());
  ASSERT_TRUE(doc->isReadOnly());
  vc()->composeMailAndOrderFront(Sender::MenuItem);
  ASSERT_TRUE(mailed(1));
  EXPECT_EQ(mail.messages().first().attachments, QStringList{zip});
  // The archive does hold a picture, so it is the read-only state that keeps the sheet away: a
  // shrunk copy isn't even offered.
  EXPECT_TRUE(prompter.log().filter("EmailImageResizeSheet").isEmpty());
}

TEST_F(EmailCommandsTest, NoNetworkAndASplitSetStopBeforeAnything) {
  open(makeArchive(true));
  // The archive has a picture, so the sheet would appear if the network were checked after it.
  c->online = false;
  vc()->composeMailAndOrderFront(Sender::MenuItem);
  QTest::qWait(200);
  EXPECT_EQ(mail.count(), 0);
  EXPECT_EQ(prompter.log().filter("EmailImageResizeSheet").size(), 0);

  // The window goes before the document it shows is replaced on the next line.
  window.reset();
  doc = std::make_unique<QXZipArchive>();
  WriteFile(path("big/data.bin"), QByteArray(200 * 1024, 'x'));
  // Random bytes don't compress, so 300000 of them fill about five parts of 64 KB. The 200 KB of
  // "x" alone would shrink into a single part.
  Sh(path("big"), "head -c 300000 /dev/urandom > noise.bin && zip -q -s 64k ../split.zip data.bin noise.bin");
  open(path("split.zip"));
  c->online = true;
  prompter.expectAlert("", "OK");
  vc()->composeMailAndOrderFront(Sender::MenuItem);
  // The alert was answered before the call returned, so no wait is needed here.
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(prompter.log().join('\n').contains("This feature is not available for a Split/Spanned Archive."));
  QTest::qWait(200);
  EXPECT_EQ(mail.count(), 0);
}

TEST_F(EmailCommandsTest, ConvertAndEmailMailsTheEntriesSelectedWhenTheSheetEnds) {
  open(makeArchive(true));
  vc()->presentPanelToConvertAndMailFiles();
  QTest::qWait(200);
  EXPECT_EQ(mail.count(), 0) << "nothing selected, nothing mailed";

  select({"photo.png", "notes.txt"});
  // The selection changes while the sheet is up: the photo alone goes.
  expectPhotoSheet("1", 4, [&] { select({"photo.png"}); });
  vc()->presentPanelToConvertAndMailFiles();
  ASSERT_TRUE(mailed(1));
  const QStringList attached = mail.messages().first().attachments;
  ASSERT_EQ(attached.size(), 1);
  EXPECT_EQ(QFileInfo(attached.first()).fileName(), "Zipped Attachments.zip");
  EXPECT_EQ(unzipNames(attached.first()), QStringList{"photo.png"});

  // Without pictures no sheet: the text file goes at once.
  select({"notes.txt"});
  // No sheet step is scripted for this call, so the mail has to go out without one.
  vc()->presentPanelToConvertAndMailFiles();
  ASSERT_TRUE(mailed(2));
  // value(0) gives an empty path if the list has no attachment, so the comparison fails instead of
  // reading out of range.
  EXPECT_EQ(unzipNames(mail.messages().last().attachments.value(0)), QStringList{"notes.txt"});
}

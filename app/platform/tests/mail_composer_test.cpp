// The mail composer against a stand-in xdg-email on PATH: exit 0 hands the message over with its
// argument vector, exit 3 or no xdg-email gives a MIME draft that python3's email parser reads back
// (attachment bytes, names, subject, "X-Unsent"), any other exit or an unreadable attachment the
// compose alert; an attachment that is no file is refused naming it.
// It runs under the address checker only: the thread checker aborts on a fork from a pool thread.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <optional>

#include "platform/MailComposer.h"
#include "platform/MailDraft.h"
#include "platform/PrivateTempDir.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/RecordingMailComposer.h"
#include "testsupport/doubles/ScriptedPrompter.h"

using namespace quova;

namespace {

// Takes the file: URLs the draft is opened with.
class OpenedUrls : public QObject {
  Q_OBJECT
 public:
  // QDesktopServices calls the handler by its name, "open", through the meta-object, so open must
  // stay a slot with this exact name.
  OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "open"); }
  // Without this, file: URLs opened later in the process would not go back to their usual
  // handling.
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

// Puts a folder of the test's own first on PATH, so an xdg-email script there is found before an
// installed one, and routes alerts to a scripted prompter. PATH and the shared prompter belong to
// the whole process, so TearDown restores the one and clears the other before prompter_ is
// destroyed.
class MailComposerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = qvtest::TestRoot();
    bin_ = root_ + "/bin";
    QDir().mkpath(bin_);
    oldPath_ = qgetenv("PATH");
    qputenv("PATH", (bin_ + ":" + QString::fromLocal8Bit(oldPath_)).toLocal8Bit());
    prompter_.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter_);
  }
  void TearDown() override {
    Prompter::setShared(nullptr);
    qputenv("PATH", oldPath_);
  }

  // A stand-in xdg-email that writes its arguments, one a line, to args.txt and exits with `code`.
  void fakeXdgEmail(int code) {
    QFile f(bin_ + "/xdg-email");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "$@" in quotes keeps each argument whole, though one that contains newlines still covers
    // several lines of args.txt. The script writes the file before it exits, so args.txt shows
    // that it ran whatever the exit code. QString::arg fills %1 and %2 and leaves printf's %s
    // alone.
    f.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1/args.txt'\nexit %2\n")
                .arg(root_)
                .arg(code)
                .toLocal8Bit());
    // Linux refuses to execute a file that is still open for writing, so the script is closed
    // before anyone runs it.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QString file(const QString& name, const QByteArray& bytes) {
    const QString p = root_ + "/" + name;
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return p;
  }

  // The outcome arrives through a callback, so this runs the event loop for up to 20 seconds until
  // it is set. The composer and the outcome are locals that must last through that wait. If no
  // answer comes, the result is empty, which compares unequal to any MailOutcome, so the caller's
  // check fails too.
  std::optional<MailOutcome> compose(const MailMessage& m) {
    std::optional<MailOutcome> outcome;
    DesktopMailComposer composer;
    composer.compose(m, [&](MailOutcome o) { outcome = o; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
    return outcome;
  }

  QString root_, bin_;
  QByteArray oldPath_;
  ScriptedPrompter prompter_;
};

// Lower-case hex, the same form as Python's hexdigest(), so the two can be compared as text.
QByteArray sha(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

}  // namespace

TEST_F(MailComposerTest, HandsTheMessageToXdgEmailAsAnArgumentVector) {
  fakeXdgEmail(0);
  const QString a = file("report.zip", "zip bytes");
  // Passed through a shell, the semicolon would end the command and start another. As one element
  // of the argument vector it stays part of the subject.
  MailMessage m{"Report; rm -rf ~", "Line one\n-- \nLine two\n", {a}};
  OpenedUrls opened;
  EXPECT_EQ(compose(m), MailOutcome::HandedToMailProgram);
  QFile args(root_ + "/args.txt");
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  // The body ends with a newline of its own and printf adds another, hence the empty line before
  // --attach.
  EXPECT_EQ(QString::fromUtf8(args.readAll()),
            "--utf8\n--subject\nReport; rm -rf ~\n--body\nLine one\n-- \nLine two\n\n--attach\n" + a + "\n");
  EXPECT_TRUE(opened.urls.isEmpty());
  EXPECT_EQ(prompter_.log().size(), 0);
}

TEST_F(MailComposerTest, TheRealXdgEmailHandsTheMailtoLinkToTheDefaultMailProgram) {
  if (!QFileInfo::exists("/usr/bin/xdg-email")) GTEST_SKIP() << "xdg-utils is not installed";
  // A mail program of our own, the default for mailto: in this test's XDG folders.
  const QString handler = bin_ + "/fake-mail";
  {
    QFile f(handler);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/mailto.txt'\n").arg(root_).toLocal8Bit());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Both must be set: with an empty value the paths below would become /applications and
  // /mimeapps.list at the root of the file system.
  const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")), config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  ASSERT_FALSE(data.isEmpty());
  ASSERT_FALSE(config.isEmpty());
  QDir().mkpath(data + "/applications");
  QDir().mkpath(config);
  QFile entry(data + "/applications/qv-fake-mail.desktop");
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
  // The launcher replaces %u with the mailto: link. The MimeType line declares that the program
  // takes such links, and mimeapps.list below makes it the default for them.
  entry.write(("[Desktop Entry]\nType=Application\nName=Fake Mail\nExec=" + handler +
               " %u\nMimeType=x-scheme-handler/mailto;\n").toLocal8Bit());
  entry.close();
  QFile apps(config + "/mimeapps.list");
  ASSERT_TRUE(apps.open(QIODevice::WriteOnly));
  apps.write("[Default Applications]\nx-scheme-handler/mailto=qv-fake-mail.desktop\n");
  apps.close();
  // xdg-open's desktop-neutral path asks the MIME defaults only with a display.
  const QByteArray display = qgetenv("DISPLAY");
  qputenv("DISPLAY", ":99");
  const QString a = file("report.zip", "zip bytes");
  const auto outcome = compose(MailMessage{"", "Sent with Quova\n", {a}});
  // Put back before the next ASSERT, which could leave the test early. An unset variable is unset
  // again rather than left as an empty one.
  if (display.isEmpty()) qunsetenv("DISPLAY");
  else qputenv("DISPLAY", display);
  EXPECT_EQ(outcome, MailOutcome::HandedToMailProgram);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(root_ + "/mailto.txt"); }, 10000));
  QFile got(root_ + "/mailto.txt");
  ASSERT_TRUE(got.open(QIODevice::ReadOnly));
  const QString url = QString::fromUtf8(got.readAll()).trimmed();
  EXPECT_TRUE(url.startsWith("mailto:?")) << url.toStdString();
  // The body is percent-encoded in the link, with a space as %20, while the attachment's path is
  // expected as it stands.
  EXPECT_TRUE(url.contains("attach=" + a)) << url.toStdString();
  EXPECT_TRUE(url.contains("body=Sent%20with%20Quova")) << url.toStdString();
}

TEST_F(MailComposerTest, WritesAndOpensADraftWhenNoMailProgramIsSetUp) {
  // The length 6 is given because the tail starts with a zero byte, which would end a C string.
  // The zero, the CR LF pair and the 0xff byte would be lost or changed if the attachment were
  // handled as text anywhere on its way through the draft.
  const QByteArray bytes = QByteArray(300000, 'x') + QByteArray("\0\1\2\r\n\xff", 6);
  // The quotes and the accented letters keep this name from fitting a plain quoted filename
  // parameter, so the draft has to encode it.
  const QString a = file("Résumé \"final\".zip", bytes);
  const QString b = file("notes.txt", "plain\n");
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present ? "xdg-email exits 3" : "no xdg-email");
    if (present) fakeXdgEmail(3);
    else QFile::remove(bin_ + "/xdg-email");
    // Without xdg-email on PATH at all, only our folder is searched.
    if (!present) qputenv("PATH", bin_.toLocal8Bit());
    OpenedUrls opened;
    EXPECT_EQ(compose(MailMessage{"Ünïcode subject", "Body ü\n", {a, b}}), MailOutcome::DraftOpened);
    qputenv("PATH", (bin_ + ":" + QString::fromLocal8Bit(oldPath_)).toLocal8Bit());
    ASSERT_EQ(opened.urls.size(), 1);
    const QString draft = opened.urls.first().toLocalFile();
    const QString folder = QFileInfo(draft).absolutePath();
    // The draft lies in a qvEM. folder of its own directly under the private temporary directory.
    // The folder's name, without its path, must also be listed under TemporaryDirectories in the
    // user defaults.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), PrivateTempDir::path());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("qvEM."));
    EXPECT_TRUE(UserDefaults::standard().stringArrayForKey("TemporaryDirectories").contains(QFileInfo(folder).fileName()));
    EXPECT_TRUE(draft.endsWith(".eml"));

    QProcess py;
    // With -c, sys.argv[0] is "-c" and the draft's path is sys.argv[1]. The default policy decodes
    // the subject and file names, and get_payload(decode=True) undoes the transfer encoding, so
    // the hash covers the attachment's own bytes. strip() drops the body's final newline, which is
    // why "Body ü" is expected without it.
    py.start("/usr/bin/python3", {"-c", R"(
import email, email.policy, hashlib, sys
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print(m.get_content_type(), m['X-Unsent'], m['Subject'])
for p in m.iter_parts():
    if p.get_content_disposition() == 'attachment':
        print('A', p.get_filename(), hashlib.sha256(p.get_payload(decode=True)).hexdigest())
    else:
        print('T', p.get_content().strip())
)", draft});
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QString lines = QString::fromUtf8(py.readAllStandardOutput());
    // The empty last element makes join end with a newline, as Python's last print does.
    EXPECT_EQ(lines.toStdString(), (QStringList{"multipart/mixed 1 Ünïcode subject", "T Body ü",
                                                "A Résumé \"final\".zip " + QString::fromLatin1(sha(bytes)),
                                                "A notes.txt " + QString::fromLatin1(sha("plain\n")), ""})
                                       .join('\n')
                                       .toStdString());
  }
  EXPECT_EQ(prompter_.log().size(), 0);
}

TEST_F(MailComposerTest, AlertsWhenNeitherTheMailProgramNorADraftWorks) {
  // Exit 4 must not fall back to a draft, even though a.zip exists and could be attached. Exit 3
  // would lead to a draft, but the missing attachment rules that out. Both end in Failed with one
  // alert and nothing opened.
  struct Case {
    const char* name;
    int exitCode;
    bool attachmentExists;
  } cases[] = {{"xdg-email fails", 4, true}, {"draft cannot read the attachment", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakeXdgEmail(c.exitCode);
    const QString a = c.attachmentExists ? file("a.zip", "a") : root_ + "/missing.zip";
    prompter_.expectAlert("Not able to compose Email", "OK");
    OpenedUrls opened;
    EXPECT_EQ(compose(MailMessage{"s", "b", {a}}), MailOutcome::Failed);
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_EQ(prompter_.remaining(), 0u);
  }
  // The log covers both cases, so this holds when either alert gave the advice.
  EXPECT_TRUE(prompter_.log().join('\n').contains("Choose a default e-mail application"))
      << prompter_.log().join('\n').toStdString();
}

TEST(MailDraft, HeaderValuesCannotAddHeaders) {
  EXPECT_EQ(MailDraft::headerText("Plain"), "Plain");
  // The CR LF pair becomes a single space, giving "a Bcc: x@y". Kept as a line break, it would end
  // the subject and add a recipient header.
  const QByteArray injected = MailDraft::headerText("a\r\nBcc: x@y");
  EXPECT_FALSE(injected.contains('\n'));
  EXPECT_EQ(injected, "a Bcc: x@y");
  // Non-ASCII text becomes a MIME encoded word: UTF-8 bytes in Base64.
  EXPECT_TRUE(MailDraft::headerText("ü").startsWith("=?UTF-8?B?"));
  EXPECT_EQ(MailDraft::fileNameParameter("a.zip"), "filename=\"a.zip\"");
  // A quote in the name would end the quoted form early, so the extended filename* form is used,
  // with the quote written as %22.
  EXPECT_EQ(MailDraft::fileNameParameter("a\"b.zip"), "filename*=UTF-8''a%22b.zip");
}

TEST(RecordingMailComposer, KeepsMessagesAndAnswersItsOutcome) {
  RecordingMailComposer fake;
  ScriptedPrompter prompter;
  Prompter::setShared(&prompter);
  MailComposer::setShared(&fake);
  std::optional<MailOutcome> outcome;
  MailComposer::shared().compose(MailMessage{"s", "b", {"/x.zip"}}, [&](MailOutcome o) { outcome = o; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
  EXPECT_EQ(*outcome, MailOutcome::HandedToMailProgram);
  fake.setOutcome(MailOutcome::Failed);
  // The failing outcome also raises the compose alert, so it must be expected before the call.
  prompter.expectAlert("Not able to compose Email", "OK");
  // Without the reset, the first outcome would satisfy the next wait at once.
  outcome.reset();
  MailComposer::shared().compose(MailMessage{"t", "c", {}}, [&](MailOutcome o) { outcome = o; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
  EXPECT_EQ(*outcome, MailOutcome::Failed);
  EXPECT_EQ(prompter.remaining(), 0u);
  ASSERT_EQ(fake.count(), 2);
  EXPECT_EQ(fake.messages().first().attachments, QStringList{"/x.zip"});
  // The shared pointers refer to locals of this test, so they are cleared before those go out of
  // scope.
  MailComposer::setShared(nullptr);
  Prompter::setShared(nullptr);
}

#include "mail_composer_test.moc"

// Only files are attached: a named pipe, a device, a folder or a missing file is refused before xdg-email
// or a draft sees it (a pipe would hold the mail program, a device fill the disk), with an alert naming it.
TEST_F(MailComposerTest, AMessageAttachingAnythingButAFileIsRefusedNamingIt) {
  fakeXdgEmail(3);  // a draft would be written
  const QString fifo = root_ + "/pipe.zip";
  // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QDir().mkpath(root_ + "/folder.zip");
  const QString good = file("good.zip", "zip");
  const struct {
    QString path;
    const char* says;
  } cases[] = {
      {fifo, "The file \"pipe.zip\" is a named pipe, not a file."},
      {"/dev/zero", "The file \"zero\" is a device, not a file."},
      {root_ + "/folder.zip", "The file \"folder.zip\" is a folder, not a file."},
      {root_ + "/gone.zip", "The file \"gone.zip\" doesn't exist."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Removed for each case, so that the check for its absence below speaks of this case alone.
    QFile::remove(root_ + "/args.txt");
    prompter_.expectAlert("Not able to compose Email", "OK");
    OpenedUrls opened;
    // The good file comes first: one bad attachment refuses the whole message, wherever it stands
    // in the list.
    EXPECT_EQ(compose(MailMessage{"s", "b", {good, c.path}}), MailOutcome::Failed);
    EXPECT_EQ(prompter_.remaining(), 0u);
    // The log keeps growing over the loop, but each expected text differs, so a match comes from
    // the current case.
    EXPECT_TRUE(prompter_.log().join('\n').contains(c.says)) << prompter_.log().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(root_ + "/args.txt"));  // xdg-email never ran
    EXPECT_TRUE(opened.urls.isEmpty());
  }
  // The draft takes no pipe either, also one swapped in for a file.
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QString why;
  // Calls the draft writer directly, without the composer in front, so the writer itself must
  // detect the pipe, return false and give the reason in why.
  EXPECT_FALSE(MailDraft::write(MailMessage{"s", "b", {fifo}}, out, &why));
  EXPECT_TRUE(why.contains("is a named pipe, not a file")) << why.toStdString();
}

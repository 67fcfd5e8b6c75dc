// The bounded reader: a regular file (or a link to one) is read whole up to the limit; a folder, a named
// pipe with no writer, a socket, a device, a missing or unreadable file and one over the limit are refused
// at once with a sentence saying what the path is, and a pipe never makes the reader wait.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/RegularFileReader.h"
#include "platform/tests/WithoutFileRights.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;
using Status = RegularFileRead::Status;

namespace {

// ASSERT_TRUE needs a function that returns void, and when it fails it leaves only this helper:
// the calling test goes on. The bytes are flushed when the QFile goes out of scope, so the file is
// complete on return.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A row pairs a way to make one item with the complete result expected of reading it. The limit is
// in bytes and is itself still allowed.
struct Case {
  const char* name;
  std::function<QString(const QString& root)> make;  // makes the item, gives its path
  qint64 limit;
  Status status;
  QByteArray bytes;
  const char* message;  // the start of the sentence, "" when read
};

}  // namespace

TEST(RegularFileReader, ReadsOnlyRegularFilesWithinTheLimit) {
  // This text is 21 bytes long: a limit of 21 reads it whole, and a limit of 20 refuses it with a
  // message that gives the limit, not the file's size.
  const QByteArray text = "<job>some text</job>\n";
  const std::vector<Case> cases = {
      {"plain", [&](const QString& r) { writeFile(r + "/a.qjf", text); return r + "/a.qjf"; }, 1024, Status::Read,
       text, ""},
      {"empty", [](const QString& r) { writeFile(r + "/e", {}); return r + "/e"; }, 1024, Status::Read, {}, ""},
      {"exactly the limit", [&](const QString& r) { writeFile(r + "/x", text); return r + "/x"; }, text.size(),
       Status::Read, text, ""},
      {"one byte over", [&](const QString& r) { writeFile(r + "/o", text); return r + "/o"; }, text.size() - 1,
       Status::TooLarge, {}, "The file \"o\" is too large to read (over 20 bytes)."},
      {"link to a file",
       [&](const QString& r) {
         writeFile(r + "/t", text);
         QFile::link(r + "/t", r + "/l");
         return r + "/l";
       },
       1024, Status::Read, text, ""},
      {"folder", [](const QString& r) { QDir(r).mkdir("d.qjf"); return r + "/d.qjf"; }, 1024, Status::NotRegular, {},
       "The file \"d.qjf\" is a folder, not a file."},
      {"named pipe",
       [](const QString& r) {
         ::mkfifo(QFile::encodeName(r + "/p.qjf").constData(), 0600);
         // Nobody opens this pipe for writing, and an ordinary blocking open for reading would
         // wait here until somebody did.
         return r + "/p.qjf";
       },
       1024, Status::NotRegular, {}, "The file \"p.qjf\" is a named pipe, not a file."},
      {"link to a pipe",
       [](const QString& r) {
         ::mkfifo(QFile::encodeName(r + "/p2").constData(), 0600);
         QFile::link(r + "/p2", r + "/lp");
         // The link's own name is returned, and the expected sentence speaks of "lp" rather than
         // of the pipe it leads to.
         return r + "/lp";
       },
       1024, Status::NotRegular, {}, "The file \"lp\" is a named pipe, not a file."},
      {"device", [](const QString&) { return QString("/dev/zero"); }, 1024, Status::NotRegular, {},
       "The file \"zero\" is a device, not a file."},
      {"socket",
       [](const QString& r) {
         const QByteArray p = QFile::encodeName(r + "/s");
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un a{};
         // The structure starts zeroed and at most size - 1 bytes are copied, so the path always
         // ends in a null byte.
         a.sun_family = AF_UNIX;
         std::strncpy(a.sun_path, p.constData(), sizeof a.sun_path - 1);
         ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
         ::close(fd);
         // Closing the descriptor doesn't remove the name that bind made, so a socket without a
         // listener remains for the reader to find.
         return r + "/s";
       },
       1024, Status::NotRegular, {}, "The file \"s\" is a socket, not a file."},
      {"missing", [](const QString& r) { return r + "/none.qjf"; }, 1024, Status::Missing, {},
       "The file \"none.qjf\" doesn't exist."},
      {"dangling link",
       [](const QString& r) {
         // A symbolic link can be made without its target. The reader follows it, finds nothing,
         // and reports the link's name as missing.
         QFile::link(r + "/gone", r + "/dl");
         return r + "/dl";
       },
       1024, Status::Missing, {}, "The file \"dl\" doesn't exist."},
      {"below a file", [&](const QString& r) { writeFile(r + "/f", text); return r + "/f/x"; }, 1024,
       Status::Missing, {}, "The file \"x\" doesn't exist."},
      {"empty path", [](const QString&) { return QString(); }, 1024, Status::Missing, {},
       "The file \"\" doesn't exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case keeps the items apart, and its name comes from the case, so case names
    // must be unique and usable as folder names.
    const QString root = qvtest::TestRoot() + "/" + c.name;
    ASSERT_TRUE(QDir().mkpath(root));
    const QString path = c.make(root);
    QElapsedTimer clock;
    // Timing starts after the item has been made, so only the read itself counts.
    clock.start();
    const RegularFileRead r = readRegularFile(path, c.limit);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.ok(), c.status == Status::Read);
    EXPECT_EQ(r.bytes, c.bytes);
    // The whole sentence is compared, including the file name and any limit in it.
    EXPECT_EQ(r.message, QString(c.message));
  }
}

TEST(RegularFileReader, AFileLargerThanItsStatSaysIsReadWholeOrRefused) {
  // Files under /proc report no size; the reader still gets their bytes, and stops past the limit.
  const RegularFileRead whole = readRegularFile("/proc/self/status", 1 << 20);
  ASSERT_TRUE(whole.ok()) << whole.message.toStdString();
  EXPECT_TRUE(whole.bytes.startsWith("Name:"));
  // The reported size of 0 is below 16, so a check of the size alone would let this through; the
  // refusal must come from counting what is read. The bytes already read are not handed back.
  const RegularFileRead cut = readRegularFile("/proc/self/status", 16);
  EXPECT_EQ(cut.status, Status::TooLarge);
  EXPECT_TRUE(cut.bytes.isEmpty());
}

TEST(RegularFileReader, AFileThatCannotBeOpenedSaysWhy) {
  const QString path = qvtest::TestRoot() + "/locked.ini";
  writeFile(path, "[General]\n");
  ::chmod(QFile::encodeName(path).constData(), 0);
  // Mode 0 doesn't stop a process with root's rights, so the read runs without them. Status, error
  // number and message are joined into one byte array because that is what the callback returns.
  const QByteArray text = qvtest::WithoutFileRights([&] {
    const RegularFileRead r = readRegularFile(path, 1024);
    return QByteArray::number(int(r.status)) + " " + QByteArray::number(r.errorNumber) + " " + r.message.toUtf8();
  });
  EXPECT_EQ(text, QByteArray::number(int(Status::Unreadable)) + " " + QByteArray::number(EACCES) +
                      " The file \"locked.ini\" couldn't be read: Permission denied.");
}

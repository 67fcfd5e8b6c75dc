// The program's command line as a user meets it, through real processes: --help and an unknown option
// before anything starts; the one-shot create, add-file and extract with no instance running, checked
// against unzip and lhasa; each failure that used to exit 0 exiting 1 with the engine's own message
// (the same "error N: TEXT" qvtool prints for the file), one-shot and with an instance running; the
// log file holding a scripted add and extract; a member that would land outside its target; every
// extraction that leaves a member out failing beside qvtool's; rundff waiting for its run; delete-file
// removing only the file its extraction read; and an archive that is no file named for what it is.
#include <QRegularExpression>

#include "core/documents/DocumentStrings.h"
#include "core/documents/EngineErrorText.h"
#include "program/script/ProgramUsage.h"
#include "program/script/ScriptRequest.h"
#include "program/script/tests/ScriptProcesses.h"
#include "testsupport/QtPrinters.h"

using namespace qvscript;

namespace {

struct ProgramRun {
  int code = -1;
  QString out;
  QString err;
};

// The program itself with the arguments (no --script added).
ProgramRun Program(const QString& dir, const QStringList& args) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(QuovaProgram(), args);
  p.waitForStarted();
  p.closeWriteChannel();
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished(5000);
    return {-2, {}, "(no answer)"};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QTest::qWait(50);
  }
  return true;
}

// The answer's error line on standard error (a one-shot instance also tells its alerts there).
QString AnswerLine(const ScriptRun& r) {
  QString last;
  for (const QString& line : r.err.split('\n'))
    if (line.startsWith("error ")) last = line;
  return last;
}

QString Qvtool() { return QString::fromUtf8(QV_BINARY_DIR) + "/bin/qvtool"; }

// The "error N: TEXT" line qvtool prints for the command (after its "qvtool: COMMAND: " prefix).
QString QvtoolError(const QString& dir, const QString& args) {
  const QString out = Sh(dir, "'" + Qvtool() + "' " + args + " 2>&1 >/dev/null");
  static const QRegularExpression line(R"(^qvtool: \w+: (error -?\d+: .*)$)", QRegularExpression::MultilineOption);
  QString last;
  for (auto it = line.globalMatch(out); it.hasNext();) last = it.next().captured(1);
  EXPECT_FALSE(last.isEmpty()) << "qvtool " << args.toStdString() << " gave no error: " << out.toStdString();
  return last;
}

// A level-2 LHA archive of a short member and one whose folder path has the given number of
// 200-byte components, stored, written byte by byte by python.
constexpr char kLhaWriter[] = R"(import struct, sys
def crc16(data, crc=0):
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc
def member(dirparts, name, data):
    exts = [b'\x00\x00\x00', b'\x01' + name] + ([b'\x02' + b'\xff'.join(dirparts) + b'\xff'] if dirparts else [])
    body = b''.join(struct.pack('<H', len(e) + 2) + e for e in exts) + struct.pack('<H', 0)
    fixed = b'-lh0-' + struct.pack('<IIIBBH', len(data), len(data), 1700000000, 0x20, 2, crc16(data)) + b'U' + body[:2]
    hdr = fixed + body[2:]
    hdr = struct.pack('<H', len(hdr) + 2) + hdr
    at = 2 + len(fixed) + 1
    hdr = hdr[:at] + struct.pack('<H', crc16(hdr)) + hdr[at + 2:]
    return hdr + data
parts = [(b'd%02d' % i) + b'x' * 196 for i in range(int(sys.argv[2]))]
open(sys.argv[1], 'wb').write(member([], b'short.txt', b'short\n') + member(parts, b'deep.txt', b'deep\n') + b'\0')
)";

using ScriptProgram = ScriptWorkTest;

}  // namespace

TEST_F(ScriptProgram, HelpPrintsTheWholeUsageAndAnUnknownOptionIsAUsageError) {
  const QString usage = quova::ProgramUsage::text();
  // The usage names every command word with each of its keys, the document options, the password
  // forms and the exit codes.
  for (const quova::ScriptCommandSpec& c : quova::ScriptRequest::commands()) {
    const QRegularExpression at("^  " + QRegularExpression::escape(c.word) + "( .*)?$", QRegularExpression::MultilineOption);
    const auto m = at.match(usage);
    ASSERT_TRUE(m.hasMatch()) << c.word.toStdString();
    for (const QString& key : c.keys) EXPECT_TRUE(m.captured(0).contains("--" + key)) << c.word.toStdString() << " " << key.toStdString();
    EXPECT_EQ(m.captured(0).contains("--document doc:N | --archive PATH"), c.onDocument) << c.word.toStdString();
  }
  for (const char* part : {"--wait", "--Password -", "--Password-fd N", "--url URL", "Exit status: 0", "1 the command failed",
                           "2 a usage", "3 no running Quova"})
    EXPECT_TRUE(usage.contains(part)) << part;

  const struct {
    QStringList args;
    int code;
    const char* err;  // what standard error holds ("" for nothing)
  } cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"--script", "--help"}, 0, ""},
      {{"--script", "-h"}, 0, ""},
      {{"a.zip", "--help"}, 0, ""},
      {{"--bogus"}, 2, "quova: unknown option \"--bogus\""},
      {{"a.zip", "-x"}, 2, "quova: unknown option \"-x\""},
      {{"--url"}, 2, "quova: --url needs a value"},
      {{"a.zip", "--script", "quit"}, 2, "quova: --script comes first"},
      {{"--script"}, 2, "quova: no command given"},
      {{"--script", "frobnicate"}, 2, "quova: unknown command \"frobnicate\""},
      {{"--script", "create", "--help"}, 2, "quova: unknown key \"help\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ProgramRun r = Program(work, c.args);
    EXPECT_EQ(r.code, c.code) << r.err.toStdString();
    if (c.code == 0) {
      EXPECT_EQ(r.out, usage);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
      EXPECT_TRUE(r.err.contains("--help")) << r.err.toStdString();  // and where the whole usage is
    }
    // Nothing started: no instance, no log.
    EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
    EXPECT_FALSE(QFileInfo::exists(quova::QXLogger::defaultPath()));
  }
}

TEST_F(ScriptProgram, AOneShotCreateAddAndExtractLeaveWhatThePeersList) {
  const struct {
    const char* type;
    const char* name;
    const char* list;     // the peer's listing of the archive's names, sorted
    const char* extract;  // the peer's extraction into ref/
  } cases[] = {
      {"zip", "made.zip", "unzip -Z1 made.zip 2>/dev/null | grep -vx 'Empty zipfile.' | LC_ALL=C sort",
       "unzip -q made.zip -d ref"},
      {"lha", "made.lzh", "lhasa l made.lzh | awk '/^-----/ {n++; next} n == 1 {print $NF}' | LC_ALL=C sort",
       "mkdir -p ref && cd ref && lhasa xq ../made.lzh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const QString name = c.name;
    Sh(work, "rm -rf ref out " + name);
    // create: the file is there, an empty archive of its type, once the one-shot instance has gone.
    ScriptRun r = Script(work, {"create", "--Location", name, "--Type", c.type, "--wait"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "doc:1\t" + work + "/" + name + "\n");
    EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
    ASSERT_TRUE(QFileInfo(work + "/" + name).isFile());
    EXPECT_EQ(Sh(work, c.list), "");

    r = Script(work, {"add-file", "--archive", name, "--TheFile", "src/a.txt", "--TheFile", "src/sub", "--wait"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList names = Sh(work, c.list).split('\n', Qt::SkipEmptyParts);
    for (const char* member : {"a.txt", "sub/b.txt", "sub/deeper/c.bin"})
      EXPECT_TRUE(names.contains(member) || names.contains(QString(member).section('/', -1))) << member << " in "
                                                                                           << names.join(' ').toStdString();

    r = Script(work, {"extract", "--archive", name, "--Destination", "out", "--wait"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    int status = -1;
    Sh(work, c.extract, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(TreeOf(work + "/out"), TreeOf(work + "/ref"));
    EXPECT_EQ(TreeOf(work + "/out"), Sh(work + "/src", "find a.txt sub -type f | LC_ALL=C sort | while read f; do "
                                                       "printf './%s: ' \"$f\"; cat \"$f\"; echo; done"));
  }
}

TEST_F(ScriptProgram, FailuresExitOneWithTheEnginesMessageOneShotAndWithAnInstanceRunning) {
  quova::installEngineHooks();  // the application's strings table answers first, as in the program
  Write(work + "/mklha.py", kLhaWriter);
  ASSERT_EQ(Sh(work, "zip -qr whole.zip src && head -c 300 whole.zip > bad.zip && 7z a -t7z -bd s.7z src >/dev/null && "
                     "python3 mklha.py deep.lzh 20 && python3 mklha.py deeper.lzh 21 && zip -q made.zip src/a.txt && echo ok")
                .trimmed(),
            "ok");
  const QString damaged = QvtoolError(work, "list bad.zip");
  // A deep member below a destination whose name is long: the whole path is longer than PATH_MAX. Each
  // run has a destination of its own, of the same length (MODE is q for qvtool, o one-shot, r running).
  const QString longFolder = QString(250, 'p');
  QDir().mkpath(work + "/" + longFolder);
  const QString tooDeep = QvtoolError(work, "extract deep.lzh " + longFolder + "/q");
  const QString tooLarge = QvtoolError(work, "list deeper.lzh");
  const QString nothingToAdd = QvtoolError(work, "add made.zip missing.txt").section(": ", 1);
  const QString cannotWrite = "error 7: " + quova::engineErrorText(*QvArchive::errorWithDomain(kQvEngineArchiveDomain, 7));

  const struct {
    const char* what;
    QStringList args;
    bool waitWithAnInstance;  // a running instance answers before the work without --wait
    int number;
    QString text;  // what the error line starts with, after "error N: " ("" for any text)
    QString holds;
  } cases[] = {
      {"open-quietly of a damaged archive", {"open-quietly", "bad.zip"}, false, 200, "", damaged},
      {"extract of a damaged archive", {"extract", "--archive", "bad.zip", "--Destination", "bo"}, false, 200, "", damaged},
      {"add-file whose only file is missing", {"add-file", "--archive", "made.zip", "--TheFile", "missing.txt"}, true, 228, "",
       nothingToAdd},
      {"create in a missing folder", {"create", "--Location", "nowhere/x.zip"}, false, 7, "", cannotWrite},
      {"create of a read-only type", {"create", "--Location", "n.7z", "--Type", "7z"}, false, -54,
       "Quova reads 7z archives but does not write them.", ""},
      {"create of an unknown type", {"create", "--Location", "n.foo", "--Type", "foo"}, false, 0,
       "\"foo\" is not an archive type", ""},
      {"add-file to a read-only type", {"add-file", "--archive", "s.7z", "--TheFile", "src/a.txt"}, false, -54,
       "\"s.7z\" cannot be changed: Quova reads 7z archives but does not write them.", ""},
      {"extract of an LHA member whose path is too long", {"extract", "--archive", "deep.lzh", "--Destination",
       longFolder + "/MODE"}, true, 0, "", tooDeep},
      {"extract of an LHA archive with a header too large", {"extract", "--archive", "deeper.lzh", "--Destination", "ly"},
       false, 0, "", tooLarge},
  };
  for (bool running : {false, true}) {
    std::unique_ptr<Instance> quova;
    if (running) quova = std::make_unique<Instance>(work + "/instance");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (running ? " (instance running)" : " (one-shot)"));
      QStringList args = c.args;
      args.replaceInStrings("/MODE", running ? "/r" : "/o");
      if (running && c.waitWithAnInstance) args << "--wait";
      const ScriptRun r = Script(work, args);
      EXPECT_EQ(r.code, 1) << r.err.toStdString();
      EXPECT_EQ(r.out, "");
      const QString line = AnswerLine(r);
      if (!c.holds.isEmpty()) {
        EXPECT_TRUE(line.contains(c.holds)) << line.toStdString() << "\nwanted: " << c.holds.toStdString();
        if (c.number != 0) {
          EXPECT_TRUE(line.startsWith(QString("error %1: ").arg(c.number))) << line.toStdString();
        }
      } else {
        EXPECT_TRUE(line.startsWith(QString("error %1: %2").arg(c.number).arg(c.text))) << line.toStdString();
      }
      EXPECT_FALSE(line.contains("does not appear to be a valid archive")) << line.toStdString();
      if (!running) {
        EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
      }
    }
  }
  EXPECT_FALSE(QFileInfo::exists(work + "/nowhere"));
  EXPECT_FALSE(QFileInfo::exists(work + "/n.7z"));
  EXPECT_FALSE(QFileInfo::exists(work + "/n.foo"));
}

TEST_F(ScriptProgram, TheLogFileHoldsAScriptedAddAndExtract) {
  Instance quova(work + "/instance");
  const ScriptRun create = Script(work, {"create", "--Location", "logged.zip"});
  ASSERT_EQ(create.code, 0) << create.err.toStdString();
  ASSERT_EQ(Script(work, {"add-file", "--document", DocId(create), "--TheFile", "src/a.txt", "--wait"}).code, 0);
  ASSERT_EQ(Script(work, {"extract", "--document", DocId(create), "--Destination", "out", "--wait"}).code, 0);
  const QString log = LogText();
  EXPECT_TRUE(log.contains(QRegularExpression(R"(\(Line: \d+\) Add file: \S*a\.txt\n)"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QRegularExpression(R"(\(Line: \d+\) Extracting ALL files\n)"))) << log.toStdString();
  EXPECT_TRUE(log.contains("QXZipArchive createWithName:" + work + "/logged.zip andType:zip")) << log.toStdString();
}

TEST_F(ScriptProgram, AMemberThatWouldLandOutsideIsNamedAndTheRunFails) {
  ASSERT_EQ(Sh(work, "python3 -c \"import zipfile; z=zipfile.ZipFile('climb.zip','w'); z.writestr('ok.txt','ok'); "
                     "z.writestr('../evil.txt','evil'); z.close()\" && echo ok")
                .trimmed(),
            "ok");
  // One-shot, with and without --wait: the answer names the member and the status is a failure.
  for (bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "--wait" : "no --wait");
    QStringList args{"extract", "--archive", "climb.zip", "--Destination", "cx"};
    if (wait) args << "--wait";
    const ScriptRun r = Script(work, args);
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(AnswerLine(r).contains("../evil.txt")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work + "/evil.txt"));
    EXPECT_EQ(Script(work, {"delete-file", "climb.zip"}).code, 0);
    EXPECT_TRUE(QFileInfo::exists(work + "/climb.zip"));  // the failed run marked it NO
  }
  // With an instance running and no --wait the answer comes first; the instance's alert names the
  // member, and the run is marked failed.
  Instance quova(work + "/instance");
  const ScriptRun r = Script(work, {"extract", "--archive", "climb.zip", "--Destination", "cz"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(WaitUntil([&] { return quova.prompts().contains("../evil.txt"); }, 30000)) << quova.prompts().toStdString();
  EXPECT_EQ(Script(work, {"delete-file", "climb.zip"}).code, 0);
  EXPECT_TRUE(QFileInfo::exists(work + "/climb.zip"));
  EXPECT_FALSE(QFileInfo::exists(work + "/evil.txt"));
  const ScriptRun waited = Script(work, {"extract", "--archive", "climb.zip", "--Destination", "cw", "--wait"});
  EXPECT_EQ(waited.code, 1);
  EXPECT_TRUE(waited.err.contains("../evil.txt")) << waited.err.toStdString();
}

// An extraction that leaves any member out fails as qvtool's does: one-shot and waited for with an
// instance running, the answer names the member, and the archive is not marked as extracted (delete-file
// keeps it). Beside each case, qvtool extract of the same archive exits 1.
TEST_F(ScriptProgram, AnExtractionThatLeavesAMemberOutFailsAsQvtoolsDoes) {
  Write(work + "/mk.py", R"(import io, struct, tarfile, zipfile
def crc16(data, crc=0):
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc
def lha(dirparts, name, data):
    exts = [b'\x00\x00\x00', b'\x01' + name] + ([b'\x02' + b'\xff'.join(dirparts) + b'\xff'] if dirparts else [])
    body = b''.join(struct.pack('<H', len(e) + 2) + e for e in exts) + struct.pack('<H', 0)
    fixed = b'-lh0-' + struct.pack('<IIIBBH', len(data), len(data), 1700000000, 0x20, 2, crc16(data)) + b'U' + body[:2]
    hdr = fixed + body[2:]
    hdr = struct.pack('<H', len(hdr) + 2) + hdr
    at = 2 + len(fixed) + 1
    return hdr[:at] + struct.pack('<H', crc16(hdr)) + hdr[at + 2:] + data
open('climb.lzh', 'wb').write(lha([], b'ok.txt', b'ok\n') + lha([b'..'], b'evil.txt', b'evil\n') + b'\0')
with tarfile.open('climb.tar', 'w') as t:
    for n, d in (('ok.txt', b'ok\n'), ('../evil.txt', b'evil\n')):
        i = tarfile.TarInfo(n); i.size = len(d); t.addfile(i, io.BytesIO(d))
with zipfile.ZipFile('climb.zip', 'w') as z:
    z.writestr('ok.txt', 'ok\n'); z.writestr('../evil.txt', 'evil\n')
with zipfile.ZipFile('crc.zip', 'w') as z:
    z.writestr('ok.txt', 'ok\n'); z.writestr('damaged.txt', 'hello world ' * 50)
d = bytearray(open('crc.zip', 'rb').read()); d[d.find(b'hello world') + 5] ^= 0xff; open('crc.zip', 'wb').write(d)
)");
  ASSERT_EQ(Sh(work, "python3 mk.py && 7z a -bd -pright locked.7z src/a.txt >/dev/null && echo ok").trimmed(), "ok");
  const struct {
    const char* archive;
    const char* password;  // given to both, "" for none
    const char* named;     // the answer holds this ("" for any text)
  } cases[] = {
      {"climb.zip", "", "../evil.txt"},
      {"climb.tar", "", "../evil.txt"},
      {"climb.lzh", "", "../evil.txt"},
      {"crc.zip", "", "damaged.txt"},
      {"locked.7z", "wrong", ""},
  };
  for (bool running : {false, true}) {
    std::unique_ptr<Instance> quova;
    if (running) quova = std::make_unique<Instance>(work + "/instance");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.archive) + (running ? " (instance running)" : " (one-shot)"));
      const QString password = c.password;
      const QString mode = running ? "r" : "o";
      int status = -1;
      Sh(work, "printf '%s\\n' '" + password + "' > pw && '" + Qvtool() + "' extract " + c.archive + " q" + mode +
                   QString(c.archive) + (password.isEmpty() ? "" : " --password-fd 3 3<pw") + " >/dev/null 2>&1",
         &status);
      EXPECT_EQ(status, 1) << "qvtool";
      QStringList args{"extract", "--archive", c.archive, "--Destination", "s" + mode + c.archive, "--wait"};
      if (!password.isEmpty()) args << "--Password" << "-";
      const ScriptRun r = Script(work, args, password.isEmpty() ? QByteArray() : (password + "\n").toUtf8());
      EXPECT_EQ(r.code, 1) << r.err.toStdString();
      const QString line = AnswerLine(r);
      EXPECT_FALSE(line.isEmpty()) << r.err.toStdString();
      EXPECT_TRUE(line.contains(c.named)) << line.toStdString();
      EXPECT_FALSE(QFileInfo::exists(work + "/evil.txt"));
      EXPECT_EQ(Script(work, {"delete-file", c.archive}).code, 0);
      EXPECT_TRUE(QFileInfo::exists(work + "/" + c.archive));
    }
  }
}

// rundff waits for its run as extract does (one-shot always, --wait with an instance running): a task
// that cannot run, or a run whose results cannot be kept, exits 1 with its reason; a run that listed
// its groups exits 0.
TEST_F(ScriptProgram, RundffWaitsForItsRunAndFailsWithItsFailure) {
  const auto task = [&](const QString& file, const QString& folder) {
    Write(work + "/" + file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quovamacdff version=\"1\" minmacosrun=\"0\" "
                             "minmacosedit=\"0\">\n  <items>\n    <item>" + (work + "/" + folder).toUtf8() +
                             "</item>\n  </items>\n  <options>\n    <property name=\"Notes\" description=\"\" "
                             "frequency=\"7\" startTimeInterval=\"0.000000\" recurse=\"1\"/>\n  </options>\n</quovamacdff>\n");
  };
  Write(work + "/docs/a.txt", QByteArray(3000, 'd'));
  Write(work + "/docs/b.txt", QByteArray(3000, 'd'));
  task("good.bgt", "docs");
  Write(work + "/invalid.bgt", "<?xml version=\"1.0\"?>\n<quovamacjob version=\"1\"/>\n");
  task("kept.bgt", "docs");
  Write(work + "/kept.txt", "the user's own file where the results would go");
  const struct {
    const char* task;
    int code;
    const char* says;
  } cases[] = {
      {"good.bgt", 0, ""},
      {"invalid.bgt", 1, "does not appear to be a valid duplicate-finder task file."},
      {"kept.bgt", 1, "is not a results file of the duplicate finder."},
  };
  for (bool running : {false, true}) {
    std::unique_ptr<Instance> quova;
    if (running) quova = std::make_unique<Instance>(work + "/instance");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.task) + (running ? " (instance running)" : " (one-shot)"));
      QStringList args{"rundff", c.task};
      if (running) args << "--wait";
      const ScriptRun r = Script(work, args, {}, 120000);
      EXPECT_EQ(r.code, c.code) << r.err.toStdString();
      if (c.code != 0) {
        EXPECT_TRUE(AnswerLine(r).startsWith("error 0: ") && AnswerLine(r).contains(c.says)) << r.err.toStdString();
      }
      if (c.code == 0) {
        EXPECT_EQ(r.err, "");
      }
    }
    EXPECT_EQ(Sh(work, "cat kept.txt"), "the user's own file where the results would go");
  }
}

// delete-file removes only the regular file a full scripted extraction read, tied to it by device,
// inode, size and time, and uses the mark once: whatever is put at that path since, a folder above
// all, stays.
TEST_F(ScriptProgram, DeleteFileRemovesOnlyTheSameFileItsExtractionRead) {
  ASSERT_EQ(Sh(work, "zip -qr x.zip src && cp x.zip copy.zip && echo ok").trimmed(), "ok");
  const auto extracted = [&](const QString& folder) {
    const ScriptRun r = Script(work, {"extract", "--archive", "x.zip", "--Destination", folder, "--wait"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
  };
  const struct {
    const char* what;
    const char* replace;  // run after the extraction, before delete-file
    bool removed;
  } cases[] = {
      {"the same file", "true", true},
      {"a folder in its place", "rm x.zip && mkdir -p x.zip/important && echo thesis > x.zip/important/thesis.txt", false},
      {"another file in its place", "rm x.zip && cp copy.zip x.zip", false},
      {"a link in its place", "mv x.zip moved.zip && ln -s moved.zip x.zip", false},
      {"the file grown since", "echo more >> x.zip", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sh(work, "rm -rf x.zip moved.zip && cp copy.zip x.zip");
    extracted("out" + QString::number(n++));
    int status = -1;
    Sh(work, c.replace, &status);
    ASSERT_EQ(status, 0);
    Sh(work, "rm -f kept.zip; [ -f x.zip ] && [ ! -L x.zip ] && ln x.zip kept.zip");
    const QString before = Sh(work, "ls -l x.zip x.zip/important 2>&1; cat x.zip/important/thesis.txt 2>&1");
    const ScriptRun r = Script(work, {"delete-file", "x.zip"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(QFileInfo(work + "/x.zip").exists() || QFileInfo(work + "/x.zip").isSymLink(), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(Sh(work, "ls -l x.zip x.zip/important 2>&1; cat x.zip/important/thesis.txt 2>&1"), before);
    }
    if (!c.removed) continue;
    // The mark was used: the very same file put back (a second name of its inode) stays.
    Sh(work, "ln kept.zip x.zip");
    EXPECT_EQ(Script(work, {"delete-file", "x.zip"}).code, 0);
    EXPECT_TRUE(QFileInfo::exists(work + "/x.zip"));
  }
}

// An archive that is a named pipe, a device or a folder is named for what it is, at once, by the
// commands that open it.
TEST_F(ScriptProgram, AnArchiveThatIsNoFileIsNamedForWhatItIs) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(work + "/p.zip").constData(), 0600), 0);
  QDir().mkpath(work + "/d.zip");
  const struct {
    QString archive;
    const char* says;
  } archives[] = {
      {"p.zip", "The file \"p.zip\" is a named pipe, not a file."},
      {"/dev/zero", "The file \"zero\" is a device, not a file."},
      {"d.zip", "The file \"d.zip\" is a folder, not a file."},
      {"missing.zip", "The file \"missing.zip\" doesn't exist."},
  };
  for (const auto& a : archives) {
    const QList<QStringList> commands = {{"open-quietly", a.archive},
                                         {"extract", "--archive", a.archive, "--Destination", "out"},
                                         {"add-file", "--archive", a.archive, "--TheFile", "src/a.txt"}};
    for (const QStringList& args : commands) {
      SCOPED_TRACE(args.join(' ').toStdString());
      const ScriptRun r = Script(work, args, {}, 30000);
      EXPECT_EQ(r.code, 1) << r.err.toStdString();
      EXPECT_EQ(AnswerLine(r), QString("error 0: ") + a.says) << r.err.toStdString();
    }
  }
  EXPECT_FALSE(QFileInfo::exists(work + "/out"));
}

// A given password reaches the archive before it is opened: a 7z whose file list is encrypted
// extracts with it, one-shot and with an instance running, and an encrypted archive takes an add with
// it; without one the command says that a password is needed, and a wrong one that it is not correct.
TEST_F(ScriptProgram, APasswordGivenReachesTheOpenOfAnEncryptedArchive) {
  ASSERT_EQ(Sh(work, "7z a -bd -mhe=on -pright list.7z src >/dev/null && zip -qr -P right trad.zip src/a.txt && "
                     "7z a -bd -tzip -pright -mem=AES256 aes.zip src/a.txt >/dev/null && echo new > new.txt && "
                     "unzip -q -P right trad.zip -d ref && echo ok")
                .trimmed(),
            "ok");
  for (bool running : {false, true}) {
    std::unique_ptr<Instance> quova;
    if (running) quova = std::make_unique<Instance>(work + "/instance");
    const QString mode = running ? "r" : "o";
    SCOPED_TRACE(running ? "instance running" : "one-shot");
    ScriptRun r = Script(work, {"extract", "--archive", "list.7z", "--Destination", "x" + mode, "--Password", "-", "--wait"},
                         "right\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Sh(work, "diff -r src x" + mode + "/src && echo same").trimmed(), "same");
    if (!running) {
      // No one can be asked for it: the answer says what is missing.
      r = Script(work, {"open-quietly", "list.7z"});
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(AnswerLine(r), "error 34: \"list.7z\" is encrypted: a password is needed (--Password - or --Password-fd N).");
    }
    r = Script(work, {"extract", "--archive", "list.7z", "--Destination", "w" + mode, "--Password", "-", "--wait"},
               "wrong\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(AnswerLine(r), "error 34: The password is not correct.");
    if (running) Script(work, {"close", "--archive", "list.7z"});
    for (const char* archive : {"trad.zip", "aes.zip"}) {
      SCOPED_TRACE(archive);
      Write(work + "/pw", "right\n");
      QProcess p;
      p.setWorkingDirectory(work);
      p.setStandardInputFile(work + "/pw");
      p.start("/bin/sh", {"-c", "exec 3<&0; '" + QuovaProgram() + "' --script add-file --archive " + archive +
                                    " --TheFile new.txt --Password-fd 3 --wait"});
      ASSERT_TRUE(p.waitForFinished(60000));
      EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
      EXPECT_EQ(p.readAllStandardError(), "");
      EXPECT_TRUE(Sh(work, QString("7z t -pright ") + archive).contains("Everything is Ok"));
      EXPECT_TRUE(Sh(work, QString("7z l -pright ") + archive).contains("new.txt"));
      if (running) Script(work, {"close", "--archive", archive});
      Sh(work, QString("7z d -pright ") + archive + " new.txt >/dev/null");
    }
  }
}

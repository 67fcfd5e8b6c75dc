// The script command line and its protocol: what the parser takes and refuses (a password only from
// standard input or a descriptor), the bounded JSON form the socket carries, and a request answered
// over the instance channel, with a malformed one getting an error line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLocalSocket>
#include <QTest>
#include <atomic>
#include <thread>

#include "platform/InstanceChannel.h"
#include "program/script/ScriptRequest.h"
#include "program/script/ScriptResult.h"
#include "testsupport/QtPrinters.h"

using namespace quova;

namespace {

// The fixed working folder makes each resolved path predictable, whatever folder the tests run in:
// "a.zip" becomes /home/u/work/a.zip and "../out" becomes /home/u/out.
ScriptCommandLine parse(const QStringList& args) { return ScriptCommandLine::parse(args, "/home/u/work"); }

// Turns this thread's event loop until cond holds. A server made on the test's own thread takes
// connections and sends answers only while that loop runs, so a plain sleep would stall it. The
// condition is tested before the clock, so one that already holds succeeds at once; false means
// that ms ran out.
bool waitFor(const std::function<bool()>& cond, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(10);
  }
  return true;
}

}  // namespace

TEST(ScriptCommandLine, TakesWordsKeysAndDocumentsAndResolvesPaths) {
  auto l = parse({"extract", "--archive", "a.zip", "--Destination", "../out", "--wait"});
  ASSERT_EQ(l.usageError, "");
  EXPECT_EQ(l.request.command, "extract");
  EXPECT_EQ(l.request.archive, "/home/u/work/a.zip");
  EXPECT_EQ(l.request.value("Destination"), "/home/u/out");
  EXPECT_TRUE(l.request.wait);

  // A repeated key gathers its values in the order given. Each one is resolved by itself: "x" gets
  // the working folder in front, while "/abs/y" is absolute and stays as it is.
  l = parse({"add-file", "--document", "doc:3", "--TheFile", "x", "--TheFile", "/abs/y"});
  ASSERT_EQ(l.usageError, "");
  EXPECT_EQ(l.request.document, "doc:3");
  EXPECT_EQ(l.request.list("TheFile"), (QStringList{"/home/u/work/x", "/abs/y"}));

  l = parse({"create", "--Location", "n.zip", "--Type", "lha"});
  EXPECT_EQ(l.request.value("Type"), "lha");  // not a path
  EXPECT_EQ(l.request.value("Location"), "/home/u/work/n.zip");

  l = parse({"get-file-name", "sub/f.tar.gz"});
  EXPECT_EQ(l.request.direct, "/home/u/work/sub/f.tar.gz");
}

TEST(ScriptCommandLine, RefusesUsageErrorsBeforeSendingAnything) {
  // Each row pairs an argument list with a fragment of the message it must cause. Only the
  // fragment is compared, so the wording around it may change. The "once" row shows that
  // --document and --archive name the same target and exclude each other.
  const struct {
    QStringList args;
    const char* reason;
  } cases[] = {
      {{}, "no command"},
      {{"format-disk"}, "unknown command"},
      {{"create", "--Colour", "red"}, "unknown key"},
      {{"get-file-name"}, "needs a file"},
      {{"get-file-name", "a", "b"}, "one direct parameter"},
      {{"runs4d", "x"}, "takes no direct parameter"},
      {{"extract", "--Destination", "/d"}, "needs --document"},
      {{"extract", "--document", "7"}, "doc:N"},
      {{"extract", "--document", "doc:1", "--archive", "a.zip"}, "once"},
      {{"get-file-name", "a", "--document", "doc:1"}, "does not act on a document"},
      {{"create", "--Type"}, "needs a value"},
      {{"create", "--Type", "zip", "--Type", "lha"}, "given twice"},
      {{"add-file", "--document", "doc:1", "--Password-fd", "x"}, "descriptor number"},
  };
  for (const auto& c : cases) {
    const auto l = parse(c.args);
    EXPECT_TRUE(l.usageError.contains(c.reason)) << c.args.join(" ").toStdString() << ": " << l.usageError.toStdString();
  }
}

TEST(ScriptCommandLine, APasswordInArgvIsRefusedWithoutShowingIt) {
  // Three ways to put the value in argv: as the next word, after an equals sign, and run together
  // with the key. The last must be recognised as a password too; reported as an ordinary unknown
  // key, it would be echoed with the secret in it.
  for (const QStringList& args : {QStringList{"add-file", "--document", "doc:1", "--Password", "secret"},
                                  QStringList{"extract", "--document", "doc:1", "--Password=secret"},
                                  QStringList{"extract", "--document", "doc:1", "--Passwordsecret"}}) {
    const auto l = parse(args);
    EXPECT_TRUE(l.usageError.contains("never taken from the command line")) << l.usageError.toStdString();
    EXPECT_FALSE(l.usageError.contains("secret"));
    EXPECT_FALSE(l.request.password.has_value());
  }
  // A command without a password key refuses the key itself.
  EXPECT_TRUE(parse({"create", "--Password", "-"}).usageError.contains("unknown key \"Password\""));
}

TEST(ScriptCommandLine, ThePasswordComesFromADescriptorOrStandardInput) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const QByteArray text = "s3cr\xc3\xa9t\nnext line\n";
  // The few bytes fit in the pipe's buffer, so the write returns although nobody reads yet. The
  // write end is closed next, so a reader that goes on past the first line meets the end of the
  // data instead of blocking.
  ASSERT_EQ(::write(fds[1], text.constData(), size_t(text.size())), text.size());
  ::close(fds[1]);
  auto l = parse({"extract", "--document", "doc:1", "--Password-fd", QString::number(fds[0])});
  ASSERT_EQ(l.usageError, "");
  QString why;
  // Filling in the password is a step of its own after parse, so the descriptor has to stay open
  // until this call returns.
  ASSERT_TRUE(l.readPassword(&why)) << why.toStdString();
  EXPECT_EQ(l.request.password, QString::fromUtf8("s3cr\xc3\xa9t"));  // one line, without its end
  ::close(fds[0]);
  // The JSON carries it as a field of its own, never among the keys.
  const QJsonObject o = l.request.toJson();
  EXPECT_EQ(o.value("password").toString(), QString::fromUtf8("s3cr\xc3\xa9t"));
  EXPECT_FALSE(o.value("keys").toObject().contains("Password"));
}

TEST(ScriptRequestJson, RoundTripsAndRefusesWhatTheCommandLineCouldNotWrite) {
  auto l = parse({"add-file", "--archive", "a.zip", "--TheFile", "x", "--TheFile", "y", "--wait"});
  // Set directly on the request, because parse takes no password from its arguments.
  l.request.password = "pw";
  const auto back = ScriptRequest::fromJson(l.request.toJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->list("TheFile"), l.request.list("TheFile"));
  EXPECT_EQ(back->archive, l.request.archive);
  EXPECT_EQ(back->password, QString("pw"));
  EXPECT_TRUE(back->wait);

  QString why;
  // Each case below starts again from the valid JSON and spoils one thing, so a refusal can only
  // come from that change.
  QJsonObject o = l.request.toJson();
  o["command"] = "rm";
  EXPECT_FALSE(ScriptRequest::fromJson(o, &why));
  EXPECT_TRUE(why.contains("unknown command"));
  o = l.request.toJson();
  // QJsonObject is a value type: the inner object is copied out, changed and stored back, or the
  // change would not reach o.
  QJsonObject keys = o["keys"].toObject();
  keys["Password"] = QJsonArray{"in the keys"};
  o["keys"] = keys;
  EXPECT_FALSE(ScriptRequest::fromJson(o, &why));
  o = l.request.toJson();
  o["keys"] = QJsonObject{{"TheFile", QJsonArray{1, 2}}};
  EXPECT_FALSE(ScriptRequest::fromJson(o, &why));
  EXPECT_EQ(why, "malformed request");
  // Bounded: too many values, or one too long.
  QJsonArray many;
  for (int i = 0; i < 5000; ++i) many.append("f");
  o = l.request.toJson();
  o["keys"] = QJsonObject{{"TheFile", many}};
  EXPECT_FALSE(ScriptRequest::fromJson(o, &why));
  o = l.request.toJson();
  o["direct"] = QString(70000, 'x');
  EXPECT_FALSE(ScriptRequest::fromJson(o, &why));
}

TEST(ScriptResultText, ErrorsReadErrorNumberAndText) {
  // With an empty text the colon goes too, so no "error -54: " with a dangling end is printed.
  EXPECT_EQ(ScriptResult::error(-54, "").errorLine(), "error -54");
  EXPECT_EQ(ScriptResult::error(0, "No file").errorLine(), "error 0: No file");
  // The number does not survive the trip as a field of its own: error(6, "Bad") comes back with
  // status 1 and the whole line "error 6: Bad" as its errorString.
  const auto back = ScriptResult::fromJson(ScriptResult::error(6, "Bad").toJson());
  EXPECT_EQ(back.status, 1);
  EXPECT_EQ(back.errorString, "error 6: Bad");
}

TEST(InstanceChannelScript, ARequestIsAnsweredLaterAndAMalformedOneGetsAnError) {
  InstanceChannel server;
  ASSERT_TRUE(server.listen());
  QList<InstanceReply> replies;
  // The handler only stores the reply object. The request therefore stays open after the slot
  // returns, which is what lets a command answer long after it arrived.
  QObject::connect(&server, &InstanceChannel::scriptRequested,
                   [&](const InstanceMessage& m, InstanceReply r) {
                     EXPECT_EQ(m.script.value("command").toString(), "get-file-name");
                     replies << r;
                   });
  std::optional<QJsonObject> answer;
  InstanceMessage m;
  m.kind = "script";
  m.cwd = "/";
  m.script = parse({"get-file-name", "/a/b.txt"}).request.toJson();
  // The client needs its own thread because it blocks until the answer comes, while this thread
  // has to run the server's loop. It writes answer, which is read here only after join.
  std::thread client([&] { answer = InstanceChannel::request(m); });
  ASSERT_TRUE(waitFor([&] { return replies.size() == 1; }));
  EXPECT_EQ(server.openRequests(), 1);  // the client waits on its open request
  QTest::qWait(200);
  replies[0].send(QJsonObject{{"status", 0}, {"out", QJsonArray{"b"}}});
  replies[0].send(QJsonObject{{"status", 1}});  // a second answer goes nowhere
  // Waiting comes before join: the server sends from this thread's event loop, and a join at once
  // would stop that loop while the client still waits for its answer.
  ASSERT_TRUE(waitFor([&] { return server.openRequests() == 0; }));
  client.join();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->value("out").toArray().at(0).toString(), "b");

  // A script message without its request, and text that is no JSON, get the error line.
  const QString path = InstanceChannel::runtimeFolder() + "/quova.sock";
  // The first text is valid JSON but lacks the "script" object, the second is no JSON at all. Both
  // end with a newline, and the reader below likewise takes a newline as the end of the answer.
  for (const QByteArray& bytes : {QByteArray(R"({"kind":"script","cwd":"/"})" "\n"), QByteArray("nonsense\n")}) {
    QByteArray got;
    // The peer's thread owns got until it says it has done.
    std::atomic<bool> done{false};
    std::thread raw([&] {
      QLocalSocket s;
      s.connectToServer(path);
      if (s.waitForConnected(2000)) {
        s.write(bytes);
        s.waitForBytesWritten(2000);
        while (!got.contains('\n') && s.waitForReadyRead(3000)) got += s.readAll();
      }
      done = true;
    });
    // This wait keeps the server's loop turning while the raw client talks to it; after the join,
    // got can be read here.
    waitFor([&] { return done.load(); }, 3000);
    raw.join();
    EXPECT_TRUE(got.contains("malformed request")) << got.toStdString();
  }
  // Still the one reply from the first request: neither malformed message reached scriptRequested.
  EXPECT_EQ(replies.size(), 1);

  // A client that goes before its answer leaves no open request behind.
  std::thread gone([&] {
    QLocalSocket s;
    s.connectToServer(path);
    s.waitForConnected(2000);
    s.write(m.encode());
    s.waitForBytesWritten(2000);
    s.disconnectFromServer();
  });
  ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
  gone.join();
  // The count falls to zero although replies still holds the reply object, so an open request is
  // tied to the connection and not to the life of its InstanceReply.
  ASSERT_TRUE(waitFor([&] { return server.openRequests() == 0; }));
  EXPECT_FALSE(replies[1].connected());
  replies[1].send(QJsonObject{{"status", 0}});  // harmless
}

TEST(InstanceChannelScript, ReachabilityNeedsAListener) {
  // Checked before listen, so the two results differ only by the listener. The servers in this
  // file are local to their tests and are gone when the next one starts.
  EXPECT_FALSE(InstanceChannel::instanceReachable());
  InstanceChannel server;
  ASSERT_TRUE(server.listen());
  EXPECT_TRUE(InstanceChannel::instanceReachable());
}

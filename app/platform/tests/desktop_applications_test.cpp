// Making Quova the default for a type rewrites the user's mimeapps.list: the user's other lines stay, a
// missing list is made, and a list that is there but cannot be read (no right to read it, a named pipe, a
// folder) is left exactly as it is, the call failing at once instead of replacing it or waiting on it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "platform/DesktopApplications.h"
#include "platform/tests/WithoutFileRights.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

namespace {

QByteArray textOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool setDefaultWithoutPrivileges(const QString& mime, const QString& id) {
  return qvtest::WithoutFileRights([&] {
    return QByteArray(DesktopApplications::setDefaultApplicationForMimeType(mime, id) ? "done" : "refused");
  }) == "done";
}

}  // namespace

TEST(DesktopApplications, SettingADefaultNeverReplacesAListItCannotRead) {
  const QString list = DesktopApplications::userMimeAppsList();
  const QByteArray users = "[Default Applications]\ntext/plain=editor.desktop;\n\n[Added Associations]\nimage/png=viewer.desktop;\n";
  const struct {
    const char* name;
    std::function<void()> make;
    bool done;
    std::function<void()> check;
  } cases[] = {
      {"missing", [] {}, true,
       [&] { EXPECT_EQ(textOf(list), "[Default Applications]\napplication/zip=quova.desktop;\n"); }},
      {"readable",
       [&] {
         QFile f(list);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(users);
       },
       true,
       [&] {
         EXPECT_EQ(textOf(list), "[Default Applications]\napplication/zip=quova.desktop;\ntext/plain=editor.desktop;\n\n"
                                 "[Added Associations]\nimage/png=viewer.desktop;\n");
       }},
      {"unreadable",
       [&] {
         QFile f(list);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(users);
         f.close();
         ::chmod(QFile::encodeName(list).constData(), 0);
       },
       false,
       [&] {
         ::chmod(QFile::encodeName(list).constData(), 0600);
         EXPECT_EQ(textOf(list), users);
       }},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(list).constData(), 0600), 0); }, false,
       [&] { EXPECT_TRUE(QFileInfo(list).exists() && !QFileInfo(list).isFile() && !QFileInfo(list).isDir()); }},
      {"a folder", [&] { QDir().mkpath(list + "/inside"); }, false,
       [&] { EXPECT_TRUE(QFileInfo::exists(list + "/inside")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir().mkpath(QFileInfo(list).path());
    QFile::remove(list);
    QDir(list).removeRecursively();
    c.make();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(setDefaultWithoutPrivileges("application/zip", "quova.desktop"), c.done);
    EXPECT_LT(clock.elapsed(), 10000);
    c.check();
  }
}

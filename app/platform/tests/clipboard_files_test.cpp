// The files a clipboard names, over a table of clipboard contents: file managers' URI lists (other
// URLs left out), the GNOME copied-files list after its operation line, an URI list without a local
// file giving way to that list, escaped names, and text alone or no data naming none; the application
// clipboard read back.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "platform/ClipboardFiles.h"

using namespace quova;

namespace {

struct Content {
  const char* what;
  QByteArray uriList;  // text/uri-list, when set
  QByteArray gnome;    // x-special/gnome-copied-files, when set
  QString text;
  QStringList expected;
};

QMimeData* make(const Content& c) {
  auto* data = new QMimeData;
  if (!c.text.isEmpty()) data->setText(c.text);
  if (!c.uriList.isNull()) data->setData("text/uri-list", c.uriList);
  if (!c.gnome.isNull()) data->setData("x-special/gnome-copied-files", c.gnome);
  return data;
}

}  // namespace

TEST(ClipboardFiles, TheLocalFilesOfEachKindOfContent) {
  const Content table[] = {
      {"uri list", "file:///tmp/a\r\nhttps://example.com/x\r\nfile:///tmp/b\r\n", {}, {}, {"/tmp/a", "/tmp/b"}},
      {"uri list with a comment", "# from a file manager\r\nfile:///tmp/a\r\n", {}, {}, {"/tmp/a"}},
      {"escaped names", "file:///tmp/a%20b.txt\r\nfile:///tmp/%C3%A9t%C3%A9.jpg\r\n", {}, {}, {"/tmp/a b.txt", "/tmp/\u00e9t\u00e9.jpg"}},
      {"gnome copy", {}, "copy\nfile:///tmp/a\nfile:///tmp/b\nfile:///tmp/c", {}, {"/tmp/a", "/tmp/b", "/tmp/c"}},
      {"gnome cut, blank lines, escapes", {}, "cut\n\nfile:///tmp/a%20b\r\n\n", {}, {"/tmp/a b"}},
      {"gnome operation only", {}, "copy", {}, {}},
      {"both: the uri list", "file:///tmp/u\r\n", "copy\nfile:///tmp/g", {}, {"/tmp/u"}},
      {"uri list of web links, then gnome", "https://example.com/x\r\n", "copy\nfile:///tmp/g", {}, {"/tmp/g"}},
      {"web links alone", "https://example.com/x\r\nsmb://host/share\r\n", {}, {}, {}},
      {"text alone", {}, {}, "file:///tmp/a", {}},
      {"text beside files", "file:///tmp/a\r\n", {}, "a", {"/tmp/a"}},
      {"nothing", {}, {}, {}, {}},
  };
  for (const Content& c : table) {
    std::unique_ptr<QMimeData> data(make(c));
    EXPECT_EQ(ClipboardFiles::paths(data.get()), c.expected) << c.what;
  }
  EXPECT_EQ(ClipboardFiles::paths(nullptr), QStringList());
}

TEST(ClipboardFiles, TheApplicationClipboardIsRead) {
  ASSERT_NE(qGuiApp, nullptr);
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile("/tmp/one"), QUrl::fromLocalFile("/tmp/two")});
  QGuiApplication::clipboard()->setMimeData(data);
  EXPECT_EQ(ClipboardFiles::clipboardPaths(), (QStringList{"/tmp/one", "/tmp/two"}));
  QGuiApplication::clipboard()->setText("plain");
  EXPECT_EQ(ClipboardFiles::clipboardPaths(), QStringList());
}

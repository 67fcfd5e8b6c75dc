// The document base classes: windows from the factory, the sheet window, closing with the last window,
// one document per file whatever its spelling, and the recent-documents list in the user defaults.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

#include "platform/DocumentController.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

namespace {

class Controller : public DocumentController {
 public:
  Document* makeDocument(const QString&) override {
    auto* d = new Document;
    d->setWindowFactory([](Document* doc) {
      auto* w = new QWidget;
      w->setWindowTitle(doc->displayName());
      return w;
    });
    return d;
  }
};

QString file(const QString& name) {
  const QString p = qvtest::TestRoot() + "/" + name;
  QFile f(p);
  f.open(QIODevice::WriteOnly);
  return p;
}

}  // namespace

TEST(Documents, WindowsComeFromTheFactoryAndTheLastOneClosesTheDocument) {
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  Controller c;
  const QString a = file("a.zip");
  Document* d = c.openDocumentWithFile(a, true, nullptr);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->windows().size(), 1);
  EXPECT_EQ(d->windowForSheet(), d->windows().first());
  EXPECT_EQ(d->windowForSheet()->windowTitle(), "a.zip");
  EXPECT_TRUE(d->windowForSheet()->isVisible());
  EXPECT_EQ(c.openDocumentWithFile(qvtest::TestRoot() + "/./a.zip", true, nullptr), d);
  EXPECT_EQ(c.documents().size(), 1);

  d->windowForSheet()->close();  // deleted on close; the document goes with it
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.documents().isEmpty(); }, 10000));
  // Opened again, the file gets a document with a window of its own.
  Document* again = c.openDocumentWithFile(a, true, nullptr);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->windows().size(), 1);
  again->windowForSheet()->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return c.documents().isEmpty(); }, 10000));
  UserDefaults::setStandard(nullptr);
}

// A controller that ends with documents still open takes their windows with them: a window left
// behind would reach its document after the document's end.
TEST(Documents, AControllerThatEndsTakesItsDocumentsWindowsWithThem) {
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  QPointer<QWidget> window;
  QPointer<Document> document;
  {
    Controller c;
    document = c.openDocumentWithFile(file("b.zip"), true, nullptr);
    ASSERT_TRUE(document);
    window = document->windowForSheet();
    ASSERT_TRUE(window);
  }
  EXPECT_FALSE(document);
  EXPECT_FALSE(window);
  UserDefaults::setStandard(nullptr);
}

TEST(Documents, RecentDocumentsAreNewestFirstWithoutRepeatsAndBounded) {
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  Controller c;
  for (int i = 0; i < 12; ++i) c.noteNewRecentDocument(QString("/r/%1.zip").arg(i));
  c.noteNewRecentDocument("/r/5.zip");
  const QStringList recent = c.recentDocuments();
  ASSERT_EQ(recent.size(), DocumentController::kMaxRecent);
  EXPECT_EQ(recent.first(), "/r/5.zip");
  EXPECT_EQ(recent[1], "/r/11.zip");
  EXPECT_EQ(recent.count("/r/5.zip"), 1);
  EXPECT_FALSE(recent.contains("/r/0.zip"));
  UserDefaults::setStandard(nullptr);
}

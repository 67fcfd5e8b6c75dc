// Reachability status from flags (and its log line), the network test's alert, the readable date at a
// fixed clock and locale, and the rows of archives that can take files.
#include <QLocale>
#include <QTimeZone>

#include "base/shell/ArchiveDocumentInterface.h"
#include "base/shell/QXDateToReadableStringTransformer.h"
#include "base/shell/QXDocumentArrayToEditableArchivePathArray.h"
#include "base/shell/Reachability.h"
#include "platform/NetworkFlags.h"
#include "platform/SystemLog.h"
#include "program/controller/tests/ShellFixture.h"

using namespace quova;
using namespace quova::ReachabilityFlag;

namespace {

// ShellFixture supplies what the tests below lean on: makeZip and makeFile, the settable clock,
// the prompter that takes expected alerts, and makeDelegate.
class Transformers : public qvtest::ShellFixture {};

// Being a Document lets the double travel in a QVariant as a QObject*, as a real document would.
// The interface half answers straight from the two fields, so a test sets the cloud state without
// any cloud service behind it.
class ArchiveDouble : public Document, public ArchiveDocumentInterface {
 public:
  bool cloud = false;
  const void* service = nullptr;
  bool isCloudArchive() const override { return cloud; }
  const void* relatedCloudService() const override { return service; }
};

}  // namespace

TEST_F(Transformers, StatusOfTheFlags) {
  // Reachable alone gives 1. ConnectionRequired turns that to 0 unless ConnectionOnTraffic or
  // ConnectionOnDemand is there too, and InterventionRequired turns it back to 0. The seventh row
  // has both automatic flags but not Reachable, so it stays 0.
  const struct { std::uint32_t flags; int status; } cases[] = {
      {0, 0},
      {Reachable, 1},
      {Reachable | ConnectionRequired, 0},
      {Reachable | ConnectionRequired | ConnectionOnTraffic, 1},
      {Reachable | ConnectionRequired | ConnectionOnTraffic | InterventionRequired, 0},
      {Reachable | ConnectionRequired | ConnectionOnDemand, 1},
      {ConnectionOnDemand | ConnectionOnTraffic | IsDirect | IsLocalAddress | TransientConnection, 0},
      {Reachable | IsLocalAddress | IsDirect, 1},
  };
  // EXPECT lets the loop go on after a mismatch, so the flags are printed to tell which row
  // failed.
  for (const auto& c : cases) EXPECT_EQ(Reachability::networkStatusForFlags(c.flags), c.status) << c.flags;
  // Each flag has a fixed place and an unset one shows a dash. The three flags here fill the first
  // place, the c and the closing d, and the five others stay dashes.
  EXPECT_EQ(Reachability::flagsLine(Reachable | ConnectionRequired | IsDirect),
            "Reachability Flag Status: R -c----d networkStatusForFlags\n");
  EXPECT_EQ(Reachability::flagsLine(0), "Reachability Flag Status: - ------- networkStatusForFlags\n");
}

TEST_F(Transformers, ReachabilityObjectsAndTheNoNetworkAlert) {
  // An empty name gives no object at all, while the internet connection object further down exists
  // and has an empty host.
  EXPECT_EQ(Reachability::reachabilityWithHostName(""), nullptr);
  auto r = Reachability::reachabilityWithHostName("www.quova.example");
  ASSERT_NE(r, nullptr);
  // The flag source replaces the real lookup, so the result does not depend on the machine's
  // network. These flags give status 0 and still report that a connection is required: the two
  // answers are separate.
  r->setFlagSource([] { return std::optional<std::uint32_t>(Reachable | ConnectionRequired); });
  EXPECT_EQ(r->currentReachabilityStatus(), 0);
  EXPECT_TRUE(r->connectionRequired());
  r->setFlagSource([] { return std::nullopt; });  // flags cannot be read
  EXPECT_EQ(r->currentReachabilityStatus(), 0);
  EXPECT_FALSE(r->connectionRequired());
  EXPECT_EQ(Reachability::reachabilityForInternetConnection()->host(), "");
  // This machine's loopback address is reachable, locally and directly.
  const auto flags = NetworkFlags::forHost("127.0.0.1");
  // A machine that gives no flags for loopback skips the check instead of failing it.
  if (flags && (*flags & Reachable)) { EXPECT_TRUE(*flags & IsLocalAddress); }

  makeDelegate();
  delegate->setReachabilityTest([] { return false; });
  // One alert is expected for two failing checks: the first uses it, and the silent one must
  // return the same false without asking.
  prompter.expectAlert("Quova", "OK");
  EXPECT_FALSE(delegate->checkInternetConnect());
  EXPECT_FALSE(delegate->checkInternetConnectSilently());  // no alert this time
  delegate->setReachabilityTest([] { return true; });
  EXPECT_TRUE(delegate->checkInternetConnect());
}

TEST_F(Transformers, ReadableDatesAtAFixedClockAndLocale) {
  // The default locale belongs to the whole process, so it is kept here and put back at the end.
  // The checks between are all EXPECT, which never leave the test early, so the last line is
  // reached even after a failure.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Days are told apart by calendar date, not by hours passed: 23:59 on 4 March is only about 14
  // hours before this moment, yet it reads as Yesterday.
  const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
  clock.setNow(now);
  const struct { QDateTime date; const char* text; } cases[] = {
      {QDateTime(QDate(2024, 3, 5), QTime(0, 1)), "Today 12:01 AM"},
      {QDateTime(QDate(2024, 3, 4), QTime(23, 59)), "Yesterday 11:59 PM"},
      {QDateTime(QDate(2024, 3, 3), QTime(9, 30)), "Mar 3, 2024 9:30 AM"},
      {QDateTime(QDate(2024, 3, 6), QTime(8, 0)), "Mar 6, 2024 8:00 AM"},  // tomorrow
  };
  for (const auto& c : cases) {
    const QString got = QXDateToReadableStringTransformer::transformedValue(c.date).toString();
    EXPECT_EQ(got.toStdString(), c.text);
  }
  // An invalid value comes back invalid, not as an empty string.
  EXPECT_FALSE(QXDateToReadableStringTransformer::transformedValue(QVariant()).isValid());
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The same static call now follows the German default, so a locale kept from the earlier calls
  // would fail here. Only the start is compared, which leaves the form of the time open.
  EXPECT_TRUE(QXDateToReadableStringTransformer::transformedValue(QDateTime(QDate(2024, 1, 2), QTime(7, 5)))
                  .toString()
                  .startsWith("2. Jan. 2024"));
  QLocale::setDefault(before);
}

TEST_F(Transformers, OnlyZipZipxAndLhaArchivesBecomeRows) {
  const QString zip = makeZip("open.zip");
  const QString sevenZ = makeFile("other.7z", QByteArray("7z\xBC\xAF\x27\x1C", 6));
  const QString lha = makeFile("old.lha");  // typed by its extension, being empty
  const QString cloudZip = makeZip("cloud.zip");
  ArchiveDouble open, cloud;
  open.setFilePath(zip);
  cloud.setFilePath(cloudZip);
  cloud.cloud = true;
  // The service is an opaque pointer, so the address of any local will do as its identity; the
  // number in it is never read.
  const int service = 0;
  cloud.service = &service;
  QXDocumentArrayToEditableArchivePathArray t([&](const void* s) { return s == &service ? "Dropbox" : ""; });
  // One of each kind of input: a document, a URL, a path string, a number and a cloud document.
  // The 7z file and the number are dropped, so five inputs give three rows.
  const QVariantList input = {QVariant::fromValue<QObject*>(&open), QUrl::fromLocalFile(sevenZ), lha, 42,
                              QVariant::fromValue<QObject*>(&cloud)};
  const auto rows = t.transform(input);
  // These two are ASSERTs because the lines after them dereference the optional and index the
  // rows.
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 3);
  // Rows keep the order of the input: the open document, the lha path, the cloud document.
  EXPECT_EQ((*rows)[0].url.toLocalFile(), zip);
  EXPECT_EQ((*rows)[0].archive.data(), &open);
  EXPECT_FALSE((*rows)[0].isCloudEntry);
  EXPECT_EQ((*rows)[1].url.toLocalFile(), lha);
  // A row made from a bare path has its url but no archive behind it.
  EXPECT_EQ((*rows)[1].archive.data(), nullptr);
  EXPECT_TRUE((*rows)[2].isCloudEntry);
  EXPECT_EQ((*rows)[2].cloudServiceName, "Dropbox");
  // Input that is not a list gives no value, which a caller can tell from an empty set of rows.
  EXPECT_FALSE(t.transform(QString("not a list")).has_value());
}

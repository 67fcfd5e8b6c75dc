// rclone's answers read: errors (one sample a row of the table), listed items (unsafe ones dropped and
// logged), the remote listing and names, rclone's times and versions.
#include <gtest/gtest.h>
#include <stratoline/StratolineLog.h>

#include "../src/Rclone.h"
#include "../src/RcloneAccount.h"
#include "../src/RcloneErrors.h"
#include "../src/RcloneRemotes.h"

using namespace Stratoline;

// RcloneError takes an HTTP status and rclone's error text, and either can settle the code alone:
// 507 and 429 do so with empty text, while the 500 rows differ only by their text. A 0 stands in
// the row where the text alone must tell.
TEST(StratolineRcloneParsing, ErrorsOneSampleARow) {
  struct Case {
    int status;
    std::string text;
    long code;
  };
  // The texts keep the noise around the telling words, such as a path before "email_not_verified"
  // or a JSON body after "invalid_grant", so matching has to find them anywhere in the line. The
  // last row holds the digits 401 inside 14010; a plain search for 401 would turn it into
  // kCSErrorInvalidAccount.
  for (const Case& c : std::vector<Case>{
           {500, "failed to copy: context canceled", kCSErrorCancelled},
           {500, "path/email_not_verified/..", kCSErrorEmailNotVerified},
           {507, "", kCSErrorNotEnoughSpace},
           {500, "upload failed: insufficient_space", kCSErrorNotEnoughSpace},
           {429, "", kCSErrorTooManyRequests},
           {500, "too_many_requests/", kCSErrorTooManyRequests},
           {500, "couldn't list files: Unauthorized: 401 Unauthorized", kCSErrorInvalidAccount},
           {0, "oauth2: cannot fetch token: 400 Bad Request Response: {\"error\": \"invalid_grant\"}", kCSErrorInvalidAccount},
           {500, "didn't find section in config file", kCSErrorInvalidAccount},
           {404, "object not found", kCSErrorNotFound},
           {500, "error in ListJSON: directory not found", kCSErrorNotFound},
           {500, "dial tcp 10.0.0.1:443: i/o timeout", kCSErrorTimeout},
           {500, "dial tcp 127.0.0.1:9: connect: connection refused", kCSErrorNetworkDisconnected},
           {500, "network is unreachable", kCSErrorNetworkDisconnected},
           {500, "something else entirely", kCSErrorOperationFailed},
           // A number inside a longer one is no status.
           {500, "file of 14010 bytes failed", kCSErrorOperationFailed},
       }) {
    auto e = RcloneError(c.status, c.text);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, c.code) << c.status << " " << c.text;
    EXPECT_EQ(e->domain, kCSErrorDomain);
  }
  // Text that matches no known cause is still handed on word for word, so the reader of the error
  // sees what rclone said.
  EXPECT_EQ(RcloneError(500, "something else entirely")->localizedDescription, "something else entirely");
}

TEST(StratolineRcloneParsing, RemoteListing) {
  // The kept names show that spaces and dots belong to a name, and that the padding after the
  // colon is not part of the type. The empty line, the name starting with a dash and the line
  // without a colon are skipped without spoiling their neighbours.
  auto remotes = ParseRemoteList(
      "Quova Dropbox Auth1766.123456: dropbox\nmine:                          alias\n\n-bad: local\nweird\n");
  ASSERT_EQ(remotes.size(), 2u);
  EXPECT_EQ(remotes[0].name, "Quova Dropbox Auth1766.123456");
  EXPECT_EQ(remotes[0].type, "dropbox");
  EXPECT_EQ(remotes[1].name, "mine");
  EXPECT_EQ(remotes[1].type, "alias");
}

TEST(StratolineRcloneParsing, RemoteNames) {
  struct Case {
    std::string name;
    bool valid, quova;
  };
  // Two separate questions are asked of each name. Being valid depends on form: no colon, slash,
  // leading dash, trailing space or empty name. The second check is narrower: "Auth1.000000"
  // passes after "Google Drive" but not after "Box", and a fraction of one digit, as in
  // "Auth1767000000.5", fails.
  for (const Case& c : std::vector<Case>{{"Quova Dropbox Auth1767000000.123456", true, true},
                                         {"Quova Google Drive Auth1.000000", true, true},
                                         {"Quova OneDrive Auth1767000000.5", true, false},
                                         {"Quova Box Auth1.000000", true, false},
                                         {"Linkora", true, true},
                                         {"mine", true, false},
                                         {"-x", false, false},
                                         {"a:b", false, false},
                                         {"a/b", false, false},
                                         {"", false, false},
                                         {"trailing ", false, false}}) {
    EXPECT_EQ(IsValidRemoteName(c.name), c.valid) << c.name;
    EXPECT_EQ(IsQuovaRemoteName(c.name), c.quova) << c.name;
  }
  // Generated names go through the same two checks, so a change to the generator that the checks
  // do not follow fails here.
  std::string made = GenerateRemoteName("Google Drive");
  EXPECT_TRUE(IsValidRemoteName(made) && IsQuovaRemoteName(made)) << made;
}

TEST(StratolineRcloneParsing, TimesVersionsAndLimits) {
  EXPECT_DOUBLE_EQ(*ParseRcloneTime("1970-01-01T00:00:10.5Z"), 10.5);
  // The offset is taken off to reach UTC: 01:00:10 at +01:00 is 00:00:10, thus 10 seconds after
  // the epoch.
  EXPECT_DOUBLE_EQ(*ParseRcloneTime("1970-01-01T01:00:10+01:00"), 10.0);
  EXPECT_FALSE(ParseRcloneTime("yesterday"));
  // Only major and minor are returned; the patch number and a suffix like "-DEV" are dropped.
  // Unreadable text gives {0, 0}, which compares lower than either real version here.
  EXPECT_EQ(Rclone::ParseVersion("rclone v1.60.1-DEV\n- os/version: debian"), std::make_pair(1, 60));
  EXPECT_EQ(Rclone::ParseVersion("rclone v1.59.2"), std::make_pair(1, 59));
  EXPECT_EQ(Rclone::ParseVersion("nothing"), std::make_pair(0, 0));
  // The limits are compared with each other and with zero instead of fixed numbers, so adjusting
  // one does not break the test as long as the order holds.
  EXPECT_GT(MaxUploadSizeForType("drive"), MaxUploadSizeForType("onedrive"));
  EXPECT_GT(MaxUploadSizeForType("webdav"), 0);
}

TEST(StratolineRcloneParsing, ListedItemsMustBeSafeAndInTheirFolder) {
  std::vector<std::string> logged;
  SetLogSink([&](const std::string& line) { logged.push_back(line); });
  RcloneAccount account(CloudKind::Dropbox, "acct", true);
  struct Case {
    std::string folder, name, path;
    bool kept;
  };
  // The path must be the folder, a slash and the name, or the bare name at the root. For folder
  // "sub" and name "a.zip" that is "sub/a.zip", so "a.zip" and "other/a.zip" are both dropped. The
  // last row gives its length, 3, because a plain literal would end at the zero byte and leave the
  // harmless name "a".
  for (const Case& c : std::vector<Case>{{"", "a.zip", "a.zip", true},
                                         {"sub/inner", "a.zip", "sub/inner/a.zip", true},
                                         {"", "..", "..", false},
                                         {"", ".", ".", false},
                                         {"", "", "", false},
                                         {"", "b", "a/b", false},
                                         {"", "a/b", "a/b", false},
                                         {"sub", "a.zip", "a.zip", false},
                                         {"sub", "a.zip", "other/a.zip", false},
                                         {"", "a.zip", "../a.zip", false},
                                         {"", std::string("a\0b", 3), std::string("a\0b", 3), false}}) {
    nlohmann::json j = {{"Name", c.name}, {"Path", c.path}, {"Size", 3}, {"IsDir", false},
                        {"ModTime", "2026-01-02T03:04:05Z"}};
    size_t before = logged.size();
    auto item = account.ParseItem(j, c.folder);
    EXPECT_EQ(item.has_value(), c.kept) << c.folder << " | " << c.path;
    // Counting from the size before the call ties the log line to this row: one line for a dropped
    // item, none for a kept one.
    EXPECT_EQ(logged.size(), before + (c.kept ? 0 : 1)) << c.path;
    if (item) {
      EXPECT_EQ(item->id, c.path);
      EXPECT_EQ(item->size, 3);
    }
  }
  // An ID from the remote wins over the path, which served as the id in the table above. The size
  // of -1 is raised to 0.
  auto withId = account.ParseItem({{"Name", "x"}, {"Path", "x"}, {"ID", "id:abc"}, {"IsDir", true}, {"Size", -1}}, "");
  ASSERT_TRUE(withId);
  EXPECT_EQ(withId->id, "id:abc");
  EXPECT_EQ(withId->size, 0);
  EXPECT_FALSE(account.ParseItem(nlohmann::json::array(), ""));
  // Fields of other types read as missing (a number for the name once threw).
  for (const char* text : {R"({"Path":"a.zip","Name":4556446})", R"({"Path":1,"Name":"a.zip"})",
                           R"({"Path":"a","Name":"a","IsDir":"yes","Size":"big","ModTime":7,"ID":[]})"}) {
    auto j = nlohmann::json::parse(text);
    auto item = account.ParseItem(j, "");
    // The third text is the one that can pass with id "a": "yes" is not a boolean, "big" is not a
    // number and the ID is an array, so they fall back to false, 0 and the path. An item made from
    // either of the first two would fail the id check.
    if (item) {
      EXPECT_FALSE(item->isDir);
      EXPECT_EQ(item->size, 0);
      EXPECT_EQ(item->id, "a");
    }
  }
  // The sink writes into the local vector by reference, so it is taken away before that vector is
  // destroyed.
  SetLogSink(nullptr);
}

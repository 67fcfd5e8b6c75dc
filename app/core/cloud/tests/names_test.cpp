// The clouds' name table: each name's kind and back, the account clouds without Linkora, the command
// form and a cloud found in a command name, unknown names and near misses refused.
#include <gtest/gtest.h>

#include "core/cloud/CloudNames.h"

using namespace quova;
using Kind = Stratoline::CloudKind;

// One table carries each name through the whole round: name to kind, kind back to name, name to
// command form, and that form found again inside a full command name. Rows without a kind end
// after the two lookups. Checks after the loop fix the order of the full name list and show that a
// command gives no cloud without the marker word.
TEST(CloudNames, NamesKindsAndCommandForms) {
  struct Case {
    QString name;
    std::optional<Kind> kind;
    bool account;
    QString command;
  };
  const std::vector<Case> cases{{"Linkora", Kind::Linkora, false, "Linkora"},
                                {"Dropbox", Kind::Dropbox, true, "Dropbox"},
                                {"Google Drive", Kind::GoogleDrive, true, "GoogleDrive"},
                                {"OneDrive", Kind::OneDrive, true, "OneDrive"},
                                {"GoogleDrive", std::nullopt, false, ""},
                                {"dropbox", std::nullopt, false, ""},
                                {"", std::nullopt, false, ""},
                                {"iCloud Drive", std::nullopt, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(CloudNames::kindOfName(c.name), c.kind);
    EXPECT_EQ(CloudNames::accountKindOfName(c.name).has_value(), c.account);
    // The lines below dereference the kind, so refused names must stop here.
    if (!c.kind) continue;
    EXPECT_EQ(CloudNames::nameOfKind(*c.kind), c.name);
    EXPECT_EQ(CloudNames::commandForm(c.name), c.command);
    // For "Google Drive" the command ends in "UsingGoogleDrive:", and the answer must have its
    // space back.
    EXPECT_EQ(CloudNames::nameInCommand("composeMailAndInsertTheLinkUsing" + c.command + ":", "Using"), c.name);
  }
  EXPECT_EQ(CloudNames::all(), (QStringList{"Linkora", "Dropbox", "Google Drive", "OneDrive"}));
  EXPECT_EQ(CloudNames::nameInCommand("composeMailAndInsertTheLink:", "Using"), "");
  // Dropbox does occur in this command, but not after "Using", so it does not count.
  EXPECT_EQ(CloudNames::nameInCommand("addFilesFromDropbox:", "Using"), "");
}

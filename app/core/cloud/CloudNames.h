// The four clouds by the names the program shows and stores ("Linkora", "Dropbox", "Google Drive",
// "OneDrive"): their framework kinds, the form command names use ("GoogleDrive"), and the cloud's shared
// service as the registry keeps it.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/cloud/CloudServiceVariant.h"
#include "stratoline/CloudServiceFactory.h"

namespace quova::CloudNames {

// The four names, Linkora first.
const QStringList& all();
// The kind of a cloud's name; none for any other name.
std::optional<Stratoline::CloudKind> kindOfName(const QString& name);
// The same for the clouds with several accounts (Dropbox, Google Drive, OneDrive); none for Linkora.
std::optional<Stratoline::CloudKind> accountKindOfName(const QString& name);
QString nameOfKind(Stratoline::CloudKind kind);
// The name as command names hold it: "GoogleDrive" for "Google Drive", the others unchanged.
QString commandForm(const QString& name);
// The cloud whose command form the text holds after `prefix` ("composeMailAndInsertTheLinkUsingGoogleDrive:"
// with "Using" gives "Google Drive"); "" when none.
QString nameInCommand(const QString& command, const QString& prefix);
// The registry's shared service of the cloud, else the framework's shared one, registered there;
// null for an unknown name.
CloudServicePtr sharedService(const QString& name);

}  // namespace quova::CloudNames

// The cloud folders of link sharing and the lookup of an uploaded file. Linkora shares from its root;
// the other services upload into a new folder named by the local time ("yyyyMMdd HHmmss") inside the
// folder "Linkora" (found without regard to case, made when missing) at the account's root; a time
// folder a share of the same second made is used again. Every answer comes on the main thread.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/cloud/QXPickerItem.h"

namespace quova::CloudShareFolders {

using ItemDone = std::function<void(std::optional<PickerItemRef> item, QString error)>;

// The service is Linkora's (its class name).
bool isLinkora(const Stratoline::CloudService* service);
// The upload folder for a link share through the service.
void shareFolder(const std::shared_ptr<Stratoline::CloudService>& service, ItemDone done);
// The file named exactly so in the folder (a root item: the account's top folder); none when the
// folder does not list it.
void findFile(const PickerItemRef& folder, const QString& name, ItemDone done);

}  // namespace quova::CloudShareFolders

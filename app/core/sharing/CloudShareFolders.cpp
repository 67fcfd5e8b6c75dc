// Over the service's folders directly: the account's top folder, its listing and folder creation.
#include "core/sharing/CloudShareFolders.h"

#include "platform/Clock.h"
#include "platform/MainThread.h"

namespace quova::CloudShareFolders {
namespace {

using Stratoline::CloudErrorPtr;
using Stratoline::CloudFolder;
using ServicePtr = std::shared_ptr<Stratoline::CloudService>;

// Gives the service's own message when there is an error object, else the fallback, so a call that
// failed without a reason still has a text.
QString text(const CloudErrorPtr& e, const char* fallback) {
  return e ? QString::fromStdString(e->localizedDescription) : QString::fromLatin1(fallback);
}

// The way out to the caller's callback: it is posted to the main thread with the item and the
// error, so a check that fails at once and a reply from the service arrive alike.
void answer(ItemDone done, std::optional<PickerItemRef> item, QString error) {
  MainThread::post([done = std::move(done), item = std::move(item), error = std::move(error)] { done(item, error); });
}

// The folder of an item: its entry, or the account's top folder for a root.
void folderOf(const PickerItemRef& item, std::function<void(std::shared_ptr<CloudFolder>, QString)> then) {
  // `then` is called directly here and below, on whatever thread answers; the callers pass their
  // results on through answer().
  if (!item.cloudService()) return then(nullptr, "No cloud service.");
  if (item.entry()) {
    auto folder = Stratoline::AsCloudFolder(item.entry());
    return then(folder, folder ? QString() : QString("Not a cloud folder."));
  }
  item.cloudService()->loadKnownFolderWithKey(Stratoline::kKnownFolderRoot,
                                              [then = std::move(then)](std::shared_ptr<CloudFolder> root, CloudErrorPtr e) {
                                                then(root, root ? QString() : text(e, "No root folder."));
                                              });
}

void makeTimeFolder(const std::shared_ptr<CloudFolder>& parent, const ServicePtr& service, ItemDone done) {
  // The name is taken once and kept for the fallback below, since the clock may have reached the
  // next second by then. At 14:07:09 it ends in "140709".
  const QString name = Clock::shared().now().toLocalTime().toString("yyyyMMdd HHmmss");
  parent->createFolder(name.toStdString(), [parent, name, service, done = std::move(done)](std::shared_ptr<CloudFolder> made,
                                                                                          CloudErrorPtr e) mutable {
    if (made) return answer(std::move(done), PickerItemRef(made, service), {});
    // A share in the same second made it already: it is used again.
    const QString why = text(e, "The share folder could not be made.");
    // The creation's error is kept in `why` and reported if no folder of that name turns up; an
    // error of this listing is not looked at.
    parent->listWithCompletionBlock([name, service, why, done = std::move(done)](
                                        std::vector<std::shared_ptr<Stratoline::CloudEntry>> entries, CloudErrorPtr) mutable {
      for (const auto& entry : entries)
        if (auto folder = Stratoline::AsCloudFolder(entry); folder && QString::fromStdString(entry->name()) == name)
          return answer(std::move(done), PickerItemRef(folder, service), {});
      answer(std::move(done), std::nullopt, why);
    });
  });
}

}  // namespace

bool isLinkora(const Stratoline::CloudService* service) { return service && service->className() == "LinkoraService"; }

void shareFolder(const ServicePtr& service, ItemDone done) {
  if (!service) return answer(std::move(done), std::nullopt, "No cloud service.");
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  if (isLinkora(service.get())) return answer(std::move(done), root, {});
  folderOf(root, [service, done = std::move(done)](std::shared_ptr<CloudFolder> top, QString error) mutable {
    if (!top) return answer(std::move(done), std::nullopt, error);
    // `top` is captured because the folder "Linkora" may still have to be created in it after the
    // listing.
    top->listWithCompletionBlock([top, service, done = std::move(done)](
                                     std::vector<std::shared_ptr<Stratoline::CloudEntry>> entries, CloudErrorPtr e) mutable {
      // A failed listing ends the share here: going on would treat an existing folder as missing
      // and ask for a second one.
      if (e) return answer(std::move(done), std::nullopt, text(e, ""));
      // The first folder that matches is used; an entry that AsCloudFolder() does not turn into a
      // folder is passed over, whatever its name.
      for (const auto& entry : entries)
        if (auto folder = Stratoline::AsCloudFolder(entry);
            folder && QString::fromStdString(entry->name()).toLower() == "linkora")
          return makeTimeFolder(folder, service, std::move(done));
      top->createFolder("Linkora", [service, done = std::move(done)](std::shared_ptr<CloudFolder> made, CloudErrorPtr e) mutable {
        if (!made) return answer(std::move(done), std::nullopt, text(e, "The folder \"Linkora\" could not be made."));
        makeTimeFolder(made, service, std::move(done));
      });
    });
  });
}

// There are three outcomes: an item, no item with an empty error when the folder does not list the
// file, and no item with a text when the service failed. A caller can so tell "not there yet" from
// a failure.
void findFile(const PickerItemRef& folder, const QString& name, ItemDone done) {
  const ServicePtr service = folder.cloudService();
  folderOf(folder, [service, name, done = std::move(done)](std::shared_ptr<CloudFolder> parent, QString error) mutable {
    if (!parent) return answer(std::move(done), std::nullopt, error);
    parent->findForName(name.toStdString(), [service, name, done = std::move(done)](
                                                std::vector<std::shared_ptr<Stratoline::CloudEntry>> entries,
                                                CloudErrorPtr e) mutable {
      if (e) return answer(std::move(done), std::nullopt, text(e, ""));
      // The results are filtered again: only a file whose name is equal to the letter counts, so
      // "A.zip" is passed over when "a.zip" is wanted.
      for (const auto& entry : entries)
        if (entry->isFile() && QString::fromStdString(entry->name()) == name)
          return answer(std::move(done), PickerItemRef(entry, service), {});
      answer(std::move(done), std::nullopt, {});
    });
  });
}

}  // namespace quova::CloudShareFolders

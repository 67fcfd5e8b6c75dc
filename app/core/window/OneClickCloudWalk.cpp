// Each step lists the current folder, takes the first child of exactly the name and goes on from it,
// or creates it. The walk keeps nothing between steps but the names left and the current item.
#include "core/window/OneClickCloudWalk.h"

#include <QObject>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/window/OneClickDestination.h"
#include "platform/MainThread.h"

namespace quova {

namespace {
QString placeOf(const PickerItemRef& item) {
  const QString service = QXSingletonCloudServiceDictionary::getCloudServiceName(item.cloudService());
  const QString where = item.isRoot() ? QObject::tr("the top folder") : QString("\u201C%1\u201D").arg(item.name());
  return service.isEmpty() ? where : QObject::tr("%1 of %2").arg(where, service);
}
}  // namespace

QStringList OneClickCloudWalk::folderNames(const QString& cloudPath, const QString& baseName) {
  QStringList names = cloudPath.split('/', Qt::SkipEmptyParts);
  names << OneClickDestination::cloudFolderName(baseName);
  return names;
}

void OneClickCloudWalk::walk(QStringList names, PickerItemRef from, std::function<void(PickerItemRef)> done,
                             std::function<void(Failure)> failed) {
  if (from.isLeaf()) {
    failed({QObject::tr("Quova could not unzip into the cloud folder \u201C%1\u201D.").arg(from.name()),
            QObject::tr("A file of that name is in the way.")});
    return;
  }
  if (names.isEmpty()) {
    done(from);
    return;
  }
  const QString name = names.takeFirst();
  from.reloadChildren([names, from, name, done, failed](QList<PickerItemRef> children, QString error) {
    if (!error.isEmpty()) {
      failed({QObject::tr("Quova could not read the cloud folder %1.").arg(placeOf(from)), error});
      return;
    }
    for (const PickerItemRef& child : children) {
      if (child.entry() && QString::fromStdString(child.entry()->name()) == name) {
        walk(names, child, done, failed);
        return;
      }
    }
    createSubFolder(from, name, [names, from, name, done, failed](std::optional<PickerItemRef> folder, QString error) {
      if (!folder) {
        failed({QObject::tr("Quova could not create the cloud folder \u201C%1\u201D in %2.").arg(name, placeOf(from)), error});
        return;
      }
      walk(names, *folder, done, failed);
    });
  });
}

void OneClickCloudWalk::createSubFolder(const PickerItemRef& in, const QString& name,
                                        std::function<void(std::optional<PickerItemRef>, QString)> done) {
  auto service = in.cloudService();
  auto answer = [service, done](std::shared_ptr<Stratoline::CloudFolder> folder, Stratoline::CloudErrorPtr error) {
    const QString text = error ? QString::fromStdString(error->localizedDescription) : QString();
    MainThread::post([service, done, folder, text] {
      if (folder) done(PickerItemRef(folder, service), QString());
      else done(std::nullopt, text);
    });
  };
  const std::string n = name.toStdString();
  if (!service) {
    MainThread::post([done] { done(std::nullopt, QObject::tr("No cloud service.")); });
    return;
  }
  if (auto folder = Stratoline::AsCloudFolder(in.entry())) {
    folder->createFolder(n, answer);
    return;
  }
  service->loadKnownFolderWithKey(Stratoline::kKnownFolderRoot,
                                  [n, answer](std::shared_ptr<Stratoline::CloudFolder> root, Stratoline::CloudErrorPtr error) {
                                    if (!root) return answer(nullptr, error);
                                    root->createFolder(n, answer);
                                  });
}

}  // namespace quova

// The one table of the clouds' names and kinds (see CloudNames.h).
#include "core/cloud/CloudNames.h"

#include "core/cloud/QXSingletonCloudServiceDictionary.h"

namespace quova::CloudNames {

namespace {

struct Cloud {
  const char* name;
  Stratoline::CloudKind kind;
};

constexpr Cloud kClouds[] = {
    {"Linkora", Stratoline::CloudKind::Linkora},
    {"Dropbox", Stratoline::CloudKind::Dropbox},
    {"Google Drive", Stratoline::CloudKind::GoogleDrive},
    {"OneDrive", Stratoline::CloudKind::OneDrive},
};

}  // namespace

const QStringList& all() {
  static const QStringList names = [] {
    QStringList out;
    for (const Cloud& c : kClouds) out << QString::fromLatin1(c.name);
    return out;
  }();
  return names;
}

std::optional<Stratoline::CloudKind> kindOfName(const QString& name) {
  for (const Cloud& c : kClouds)
    if (name == QLatin1String(c.name)) return c.kind;
  return std::nullopt;
}

std::optional<Stratoline::CloudKind> accountKindOfName(const QString& name) {
  const auto kind = kindOfName(name);
  if (kind == Stratoline::CloudKind::Linkora) return std::nullopt;
  return kind;
}

QString nameOfKind(Stratoline::CloudKind kind) {
  for (const Cloud& c : kClouds)
    if (c.kind == kind) return QString::fromLatin1(c.name);
  return {};
}

QString commandForm(const QString& name) { return QString(name).remove(QLatin1Char(' ')); }

QString nameInCommand(const QString& command, const QString& prefix) {
  for (const QString& name : all())
    if (command.contains(prefix + commandForm(name))) return name;
  return {};
}

CloudServicePtr sharedService(const QString& name) {
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  if (auto service = registry.cloudService(name)) return service;
  const auto kind = kindOfName(name);
  if (!kind) return nullptr;
  auto service = Stratoline::CloudServiceFactory::sharedService(*kind);
  if (service) registry.setCloudService(name, service);
  return service;
}

}  // namespace quova::CloudNames

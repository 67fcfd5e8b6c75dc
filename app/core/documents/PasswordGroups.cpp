// Groups are ordered by their first member's path, the folders of a group by their first member.
#include "core/documents/PasswordGroups.h"

#include <algorithm>
#include <map>

namespace quova {

// Keeps the password-opened members in one flat list, filled by record() and join(), and works out
// the groups only when batches() is called. Both refuse a path already listed, so paths are
// unique, which the ordering in batches() builds on.
QString memberParentFolder(QString path) {
  while (path.endsWith('/')) path.chop(1);
  const auto slash = path.lastIndexOf('/');
  return slash < 0 ? QString() : path.left(slash + 1);
}

int PasswordGroups::methodCode(int engineMethod) {
  if (engineMethod == 3) return 1;
  if (engineMethod == 6) return 2;
  return 0;
}

void PasswordGroups::record(const QString& member, const QString& password, int method) {
  // The first record wins; a later password or method for the same path is ignored.
  if (contains(member)) return;
  members_.append({member, password, method});
}

bool PasswordGroups::join(const QString& derived, const QString& member) {
  if (contains(derived)) return true;
  for (const Member& m : members_) {
    if (m.path != member) continue;
    // The append may move the list's storage and invalidate m and the loop, so the method returns
    // right after it.
    members_.append({derived, m.password, m.method});
    return true;
  }
  return false;
}

bool PasswordGroups::contains(const QString& member) const {
  return std::any_of(members_.begin(), members_.end(), [&](const Member& m) { return m.path == member; });
}

QStringList PasswordGroups::encryptedFiles() const {
  QStringList out;
  for (const Member& m : members_) out << m.path;
  return out;
}

QList<PasswordGroups::Batch> PasswordGroups::batches() const {
  // Each group's first (smallest) member path, to order the groups.
  std::map<std::pair<QString, int>, QString> firstOfGroup;
  for (const Member& m : members_) {
    auto key = std::make_pair(m.password, m.method);
    auto it = firstOfGroup.find(key);
    if (it == firstOfGroup.end() || m.path < it->second) firstOfGroup[key] = m.path;
  }
  std::vector<std::pair<QString, std::pair<QString, int>>> groups;
  for (const auto& [key, first] : firstOfGroup) groups.push_back({first, key});
  // Orders by first path, not by password: with b.txt under "p1" and a.txt under "p2", the "p2"
  // group comes first. First paths are unique, so the key never decides.
  std::sort(groups.begin(), groups.end());
  QList<Batch> out;
  for (const auto& [first, key] : groups) {
    QList<Member> in;
    for (const Member& m : members_)
      if (m.password == key.first && m.method == key.second) in << m;
    // Fixes both orders below: folders by their first member, and members by path within each
    // batch.
    std::sort(in.begin(), in.end(), [](const Member& a, const Member& b) { return a.path < b.path; });
    QList<Batch> ofGroup;
    for (const Member& m : in) {
      const QString folder = memberParentFolder(m.path);
      // Looks through all batches, not just the last, since sorted paths can return to a folder:
      // a/b, a/c/d, a/e give "a/" with a/b and a/e, then "a/c/" with a/c/d.
      auto it = std::find_if(ofGroup.begin(), ofGroup.end(), [&](const Batch& b) { return b.folder == folder; });
      if (it == ofGroup.end()) ofGroup.append({key.first, key.second, folder, {m.path}});
      else it->members << m.path;
    }
    out << ofGroup;
  }
  return out;
}

}  // namespace quova

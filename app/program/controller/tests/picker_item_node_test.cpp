// A cloud folder's node whose listings overlap: the background walk's listing of a folder is still under
// way when a reload of the same folder answers and the caller goes on down into a child. The walk's
// late answer must not put new nodes in place of the child being listed, or the caller would wait on a
// node nobody holds any more.
#include <QDir>

#include "core/cloud/tests/CloudTestSupport.h"
#include "program/controller/cloud/PickerItemNode.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;
using namespace std::chrono_literals;
using Op = Stratoline::LocalFolderService::Op;

namespace {

std::shared_ptr<PickerItemNode> childNamed(const NodePtr& folder, const QString& name) {
  for (const NodePtr& n : folder->children().value_or(NodeList{}))
    if (n->name() == name) return std::static_pointer_cast<PickerItemNode>(n);
  return {};
}

TEST(PickerItemNodeListings, ALateAnswerOfAnOlderListingLeavesTheNewerChildrenInPlace) {
  const QString account = qvtest::TestRoot() + "/account";
  qvcloud::Touch(account + "/docs/deep/r.zip");
  qvcloud::Touch(account + "/docs/other.txt");
  auto service = qvcloud::LocalAccount(account);
  auto root = PickerItemNode::make(PickerItemRef::initWithCloudService(service));
  // The root's children come first; the walk's listing of "docs" that follows at once is slow.
  QMetaObject::Connection slow =
      QObject::connect(root.get(), &QXBaseNode::childrenChanged, [&] { service->setDelay(400ms, Op::List); });
  std::weak_ptr<PickerItemNode> deep;
  bool rootListed = false, docsListed = false, deepListed = false;
  root->reloadChildren([&](NodePtr) {
    rootListed = true;
    QObject::disconnect(slow);
    // The reload of "docs" answers before the walk's; the listing of "deep" after it.
    service->setDelay(0ms, Op::List);
    auto docs = childNamed(root, "docs");
    ASSERT_TRUE(docs);
    docs->reloadChildren([&](NodePtr listed) {
      docsListed = true;
      auto d = childNamed(listed, "deep");
      ASSERT_TRUE(d);
      deep = d;
      service->setDelay(800ms, Op::List);
      d->reloadChildren([&](NodePtr) { deepListed = true; });
    });
  });
  ASSERT_TRUE(qvcloud::WaitFor([&] { return rootListed && docsListed; }));
  ASSERT_TRUE(qvcloud::WaitFor([&] { return deepListed; }, 5000)) << "the listed folder's node was replaced";
  auto docs = childNamed(root, "docs");
  ASSERT_TRUE(docs);
  EXPECT_EQ(childNamed(docs, "deep"), deep.lock());
  ASSERT_TRUE(childNamed(docs, "deep"));
  EXPECT_TRUE(childNamed(childNamed(docs, "deep"), "r.zip"));
  // The walk found every file once.
  QStringList flat;
  for (const NodePtr& n : root->subFilesOfChildren()) flat << n->name();
  flat.sort();
  EXPECT_EQ(flat, (QStringList{"other.txt", "r.zip"}));
}

}  // namespace

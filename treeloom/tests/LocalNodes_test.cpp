// Local file and folder nodes on real temporary trees.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "TreeloomTestSupport.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/NLocalFolder.h"

using namespace Treeloom;
using namespace qvtest;

namespace {

// Runs local file and folder nodes against a real temporary tree with a hidden file, a sub-folder,
// a link to it and a dangling link. Await turns a callback's arguments into return values; tests
// then compare them with the node's own fields and with the disk. A folder knows its children only
// after LoadContent, so tests of the parent's bookkeeping load top first and fetch nodes through
// Child.
class TreeloomLocalNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "top/a.txt", "aaa");
    WriteFile(dir / "top/.hidden", "h");
    WriteFile(dir / "top/sub/inner.bin", std::string(100, 'x'));
    ::symlink((dir / "top/sub").c_str(), (dir / "top/linkdir").c_str());
    ::symlink((dir / "top/missing").c_str(), (dir / "top/dangling").c_str());
    top = std::make_shared<NLocalFolder>(dir / "top");
  }
  // Gives the names in the folder's own order, so that comparing the result checks the sorting as
  // well.
  std::vector<std::string> Names(const std::shared_ptr<NFolder>& f) {
    std::vector<std::string> out;
    for (auto& c : f->ChildrenSnapshot()) out.push_back(c->_name);
    return out;
  }
  // Searches the loaded children and not the disk: a file deleted behind the node's back is still
  // found. Returns null for an unknown name.
  std::shared_ptr<NItem> Child(const std::shared_ptr<NFolder>& f, const std::string& name) {
    for (auto& c : f->ChildrenSnapshot()) {
      if (c->_name == name) return c;
    }
    return nullptr;
  }
  TempDir dir;
  std::shared_ptr<NLocalFolder> top;
};

TEST_F(TreeloomLocalNodes, ListsEverythingButDanglingLinks) {
  int calls = 0;
  // The callback runs before LoadContent returns, which is why a plain int can be checked on the
  // next line.
  top->LoadContent([&] { calls++; }, false);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(top->_loaded);
  // Five entries are on disk and dangling is left out. Byte order puts the dot first, which makes
  // a.txt index 1 and linkdir index 2.
  EXPECT_EQ(Names(top), (std::vector<std::string>{".hidden", "a.txt", "linkdir", "sub"}));
  auto a = std::dynamic_pointer_cast<NLocalFile>(top->ChildAtIndex(1));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->_size, 3);
  EXPECT_GT(a->_modified, 0);
  EXPECT_EQ(a->_path, dir / "top/a.txt");
  EXPECT_EQ(a->_parent.lock(), top);
  EXPECT_TRUE(std::dynamic_pointer_cast<NLocalFolder>(top->ChildAtIndex(2)));  // the link to a folder

  // Without force the disk is not asked again; with force the children are new nodes.
  WriteFile(dir / "top/b.txt", "b");
  // The callback comes even when nothing is read again, so three loads make three calls, while
  // b.txt stays unseen until the forced one.
  top->LoadContent([&] { calls++; }, false);
  EXPECT_EQ(top->ChildCount(), 4u);
  top->LoadContent([&] { calls++; }, true);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(top->ChildCount(), 5u);
  // The test still holds the old node, so the new one cannot have been given the same address.
  EXPECT_NE(top->ChildAtIndex(1), a);
}

TEST_F(TreeloomLocalNodes, MissingFolderListsEmptyAndEmptyPathListsRoot) {
  auto missing = std::make_shared<NLocalFolder>(dir / "nope");
  missing->LoadContent(nullptr, false);
  // A missing folder is no error here: it counts as loaded, with no children.
  EXPECT_TRUE(missing->_loaded);
  EXPECT_EQ(missing->ChildCount(), 0u);
  auto rootFolder = std::make_shared<NLocalFolder>("");
  rootFolder->LoadContent(nullptr, false);
  // An empty path is listed as the file system's root, so this relies on a tmp entry there.
  EXPECT_TRUE(Child(rootFolder, "tmp"));
}

TEST_F(TreeloomLocalNodes, LoadChildAndCreateSubFolder) {
  auto [found, text] = Await<std::shared_ptr<NItem>, std::string>([&](auto cb) { top->LoadChild("a.txt", cb); });
  ASSERT_TRUE(found);
  EXPECT_EQ(found->FileType(), 0);
  auto [none, text2] = Await<std::shared_ptr<NItem>, std::string>([&](auto cb) { top->LoadChild("zz", cb); });
  EXPECT_FALSE(none);
  // A name that is merely absent gives no item and no text; an unsafe name gives no item but does
  // give a text.
  EXPECT_TRUE(text2.empty());

  auto [made, code, t1] =
      Await<std::shared_ptr<NFolder>, int64_t, std::string>([&](auto cb) { top->CreateSubFolder("new", cb); });
  ASSERT_TRUE(made);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "top/new"));
  // An existing folder is reported as made.
  auto [existing, code2, t2] =
      Await<std::shared_ptr<NFolder>, int64_t, std::string>([&](auto cb) { top->CreateSubFolder("sub", cb); });
  ASSERT_TRUE(existing);
  EXPECT_EQ(code2, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "top/sub/inner.bin"));
  // A file holds the name.
  auto [nofolder, code3, t3] =
      Await<std::shared_ptr<NFolder>, int64_t, std::string>([&](auto cb) { top->CreateSubFolder("a.txt", cb); });
  EXPECT_FALSE(nofolder);
  // A file in the way is a failure with its own code, whereas an existing folder counts as
  // success.
  EXPECT_EQ(code3, kNResultNameTaken);
  EXPECT_EQ(t3, "message");
  // Missing parent: the system's error.
  auto orphan = std::make_shared<NLocalFolder>(dir / "gone/deeper");
  auto [nothing, code4, t4] =
      Await<std::shared_ptr<NFolder>, int64_t, std::string>([&](auto cb) { orphan->CreateSubFolder("x", cb); });
  EXPECT_FALSE(nothing);
  // The code is the plain errno value. The missing parents are not created on the way.
  EXPECT_EQ(code4, ENOENT);
  EXPECT_FALSE(t4.empty());
}

TEST_F(TreeloomLocalNodes, UnsafeNamesNeverReachTheDisk) {
  // The length 4 is needed for the last name: without it the string would end at the zero byte and
  // be plain "n", which is a good name.
  for (std::string bad : {std::string(""), std::string("."), std::string(".."), std::string("../escape"),
                          std::string("a/b"), std::string("n\0ul", 4)}) {
    SCOPED_TRACE(bad);
    auto [item, text] = Await<std::shared_ptr<NItem>, std::string>([&](auto cb) { top->LoadChild(bad, cb); });
    EXPECT_FALSE(item);
    EXPECT_FALSE(text.empty());
    auto [folder, code, t] =
        Await<std::shared_ptr<NFolder>, int64_t, std::string>([&](auto cb) { top->CreateSubFolder(bad, cb); });
    EXPECT_FALSE(folder);
    EXPECT_EQ(code, kNResultInvalidName);
    auto file = std::make_shared<NLocalFile>(dir / "top/a.txt");
    auto [rc] = Await<NResultCode>([&](auto cb) { file->Rename(bad, cb); });
    EXPECT_EQ(rc, kNResultInvalidName);
    EXPECT_EQ(file->_name, "a.txt");
  }
  // From dir/top the name "../escape" would lead to exactly this place.
  EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
  EXPECT_TRUE(std::filesystem::exists(dir / "top/a.txt"));
}

TEST_F(TreeloomLocalNodes, RenameMovesAndKeepsTheBookkeeping) {
  top->LoadContent(nullptr, false);
  auto a = Child(top, "a.txt");
  ASSERT_TRUE(a);
  auto [same] = Await<NResultCode>([&](auto cb) { a->Rename("a.txt", cb); });
  // Renaming to the present name is refused like any other taken name and not treated as done.
  EXPECT_EQ(same, kNResultNameExists);
  auto [taken] = Await<NResultCode>([&](auto cb) { a->Rename("sub", cb); });
  EXPECT_EQ(taken, kNResultNameExists);
  // A dangling link is a taken name too: it is never replaced.
  auto [dangling] = Await<NResultCode>([&](auto cb) { a->Rename("dangling", cb); });
  // The check has to look at the link itself. One that follows links would find nothing there, and
  // a POSIX rename would then silently replace the link.
  EXPECT_EQ(dangling, kNResultNameExists);
  auto [ok] = Await<NResultCode>([&](auto cb) { a->Rename("c.txt", cb); });
  EXPECT_EQ(ok, kNResultOK);
  EXPECT_EQ(a->_name, "c.txt");
  EXPECT_EQ(a->_path, dir / "top/c.txt");
  EXPECT_EQ(ReadFile(dir / "top/c.txt"), "aaa");
  EXPECT_FALSE(Child(top, "a.txt"));
  // The parent lists the very same node under its new name, so pointers held elsewhere stay good.
  EXPECT_EQ(Child(top, "c.txt"), a);
}

TEST_F(TreeloomLocalNodes, FailedRenameAndDeleteReportTheSystemError) {
  top->LoadContent(nullptr, false);
  auto a = Child(top, "a.txt");
  auto sub = Child(top, "sub");
  std::filesystem::remove(dir / "top/a.txt");  // gone behind the node's back
  auto [rc] = Await<NResultCode>([&](auto cb) { a->Rename("b.txt", cb); });
  // On failure the errno value is handed on, and name, path and the parent's entry all stay as
  // they were.
  EXPECT_EQ(rc, ENOENT);
  EXPECT_EQ(a->_name, "a.txt");
  EXPECT_EQ(a->_path, dir / "top/a.txt");
  EXPECT_EQ(Child(top, "a.txt"), a);

  auto [code, text] = Await<int64_t, std::string>([&](auto cb) { a->Delete(cb); });
  EXPECT_EQ(code, ENOENT);
  EXPECT_FALSE(text.empty());
  // A failed delete leaves the node in its parent's list even though the file is gone from disk.
  EXPECT_EQ(Child(top, "a.txt"), a);

  auto [code2, text2] = Await<int64_t, std::string>([&](auto cb) { sub->Delete(cb); });
  // The folder still holds inner.bin, so Delete has to remove the whole tree and not just an empty
  // folder.
  EXPECT_EQ(code2, 0);
  EXPECT_TRUE(text2.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "top/sub"));
  EXPECT_FALSE(Child(top, "sub"));
  EXPECT_TRUE(sub->_parent.lock());  // the node itself stays as it was
}

TEST_F(TreeloomLocalNodes, OperationsWithEmptyCallbacksStillWork) {
  auto file = std::make_shared<NLocalFile>(dir / "top/a.txt");
  file->Rename("z.txt", nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir / "top/z.txt"));
  // Also shows that the node follows its rename: the delete must hit z.txt. The disk is checked
  // straight after each call, so the work has to be done by the time it returns.
  file->Delete(nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir / "top/z.txt"));
  top->CreateSubFolder("quiet", nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "top/quiet"));
}

}  // namespace

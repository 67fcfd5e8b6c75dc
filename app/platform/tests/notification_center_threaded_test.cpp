// The notification centre: observers of a name are called synchronously, in registration order, on the
// posting thread; removal by owner, also during a post.
#include <gtest/gtest.h>

#include <thread>

#include "platform/NotificationCenter.h"

using namespace quova;

// Checks the order, the thread and the removal of callbacks. An observer is a name, a callback and
// an owner's address, and the address serves only as a key, so plain uninitialised ints will do.
TEST(NotificationCenter, PostsReachObserversOfTheNameInOrderOnThePostingThread) {
  NotificationCenter c;
  QStringList seen;
  std::thread::id where;
  int owner1, owner2;
  c.addObserver("A", [&](const Notification& n) { seen << "1:" + n.object.toString(); where = std::this_thread::get_id(); }, &owner1);
  c.addObserver("A", [&](const Notification& n) { seen << "2:" + n.userInfo.value("k").toString(); }, &owner2);
  c.addObserver("B", [&](const Notification&) { seen << "B"; }, &owner1);
  // join() makes what the posting thread wrote to seen and where readable here.
  std::thread([&] { c.post("A", "obj", {{"k", "v"}}); }).join();
  EXPECT_EQ(seen, (QStringList{"1:obj", "2:v"}));
  EXPECT_NE(where, std::this_thread::get_id());

  seen.clear();
  c.removeObserver(&owner1);
  c.post("A");
  c.post("B");
  // Owner1's removal covers both its names, and a post without userInfo gives "2:".
  EXPECT_EQ(seen, (QStringList{"2:"}));
  EXPECT_FALSE(c.isObserving(&owner1, "A"));
  EXPECT_TRUE(c.isObserving(&owner2, "A"));
}

TEST(NotificationCenter, AnObserverRemovedDuringAPostIsNotCalled) {
  NotificationCenter c;
  int first, second;
  int calls = 0;
  c.addObserver("X", [&](const Notification&) { ++calls; c.removeObserver(&second); }, &first);
  c.addObserver("X", [&](const Notification&) { calls += 100; }, &second);
  c.post("X");
  // Had the second observer run, this would be 101.
  EXPECT_EQ(calls, 1);
}

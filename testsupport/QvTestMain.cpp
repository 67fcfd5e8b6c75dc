// The main of every test program: puts the project's folders into the environment (QV_SOURCE_DIR,
// QV_SHARED_DIR, QV_BINARY_DIR, unless already set), so that helper scripts the tests run find them too,
// then runs the tests.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("QV_SOURCE_DIR", QV_SOURCE_DIR, 0);
  ::setenv("QV_SHARED_DIR", QV_SHARED_DIR, 0);
  ::setenv("QV_BINARY_DIR", QV_BINARY_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

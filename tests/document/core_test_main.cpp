#include <QCoreApplication>

#include <gtest/gtest.h>

// The documents live on a thread with an event loop, and no window.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

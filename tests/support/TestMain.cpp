#include "platform/core/Log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Tests read the log through LogCapture; echoing expected errors would only be noise.
  rt::SetLogEcho(rt::LogEcho::None);
  return RUN_ALL_TESTS();
}

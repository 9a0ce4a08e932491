// main() of the test programs: GoogleTest, or a registered child entry when
// started as "--child NAME ARGS..." (see child_process.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--child") {
    return testsupport::RunChildEntry(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

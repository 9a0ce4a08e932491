// main() of the test programs: GoogleTest, or a registered child entry when
// started as "--child NAME ARGS..." (see child_process.h); then the database
// engine is ended before main returns (platform/db/ibx.h EndFirebirdClient).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/ibx.h"
#include "support/child_process.h"

int main(int argc, char** argv) {
  int rc;
  if (argc >= 3 && std::string(argv[1]) == "--child") {
    rc = testsupport::RunChildEntry(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  } else {
    testing::InitGoogleTest(&argc, argv);
    rc = RUN_ALL_TESTS();
  }
  EndFirebirdClient();
  return rc;
}

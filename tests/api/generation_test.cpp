// The schema generation a database's major version stands for
// (api/generation.h).
#include <gtest/gtest.h>

#include "api/generation.h"

namespace {

// Checks both sides of the boundary: 4 is still Older and 5 already BusinessObjects, while 0 and 9
// show that each generation extends away from it.
TEST(BookingGeneration, MajorVersionBelowFiveIsTheOlderGeneration) {
  struct Case {
    int major;
    booking::SchemaGeneration gen;
  } cases[] = {{0, booking::SchemaGeneration::Older},
               {4, booking::SchemaGeneration::Older},
               {5, booking::SchemaGeneration::BusinessObjects},
               {9, booking::SchemaGeneration::BusinessObjects}};
  for (const auto& c : cases) EXPECT_EQ(booking::GenerationOf(c.major), c.gen) << c.major;
}

}  // namespace

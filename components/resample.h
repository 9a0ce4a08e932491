#pragma once
// Resampling of 8-bit pictures with the Mitchell–Netravali filter (B = C = 1/3),
// separable, widened when shrinking so that every source pixel counts. Pixels
// are `channels` bytes each, rows packed. Free function; any thread.
#include <cstdint>
#include <vector>

struct TPixels {
  int width = 0, height = 0, channels = 4;
  std::vector<uint8_t> data;  // width × height × channels
};

// Exception for an empty source or a target under 1 × 1.
TPixels MitchellResample(const TPixels& source, int width, int height);

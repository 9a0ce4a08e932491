#pragma once
// Writes small structured-storage files for the tests of the properties
// reader: version 3 (512-byte sectors), streams in the root storage, those
// under 4096 bytes in the mini stream. Layout, in sectors: the FAT (one
// sector), the directory, the mini FAT and the mini stream when used, then
// each large stream in turn.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct CompoundStream {
  std::u16string name;
  std::string data;
};

struct CompoundImage {
  std::string bytes;
  size_t fatOffset = 0;                            // byte offset of FAT entry 0
  std::map<std::u16string, uint32_t> firstSector;  // large streams only
};

CompoundImage BuildCompoundFile(const std::vector<CompoundStream>& streams);

// A SummaryInformation stream: the code-page property (1, VT_I2) when given,
// and each (id, bytes) as VT_LPSTR, bytes as they are plus a closing NUL.
std::string BuildSummaryStream(std::optional<int> codePage, const std::map<uint32_t, std::string>& texts);

void PutLe32(std::string& bytes, size_t at, uint32_t v);

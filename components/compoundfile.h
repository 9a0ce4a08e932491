#pragma once
// Reader of structured-storage (OLE compound document) files: the header,
// FAT and DIFAT, the mini stream and the directory, enough to read a stream
// of the root storage by name. Every sector index, size and chain is checked:
// a damaged file raises an Exception naming the file, never reads out of
// bounds or loops.
//
// Ownership: the reader holds the whole file in memory. Not thread-safe.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TCompoundFile {
 public:
  // Reads and checks the header, the FAT and the directory.
  explicit TCompoundFile(const std::string& path);

  // The stream of that name directly in the root storage; none when absent.
  std::optional<std::string> ReadRootStream(const std::u16string& name) const;

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  uint32_t U32(size_t at) const;
  std::vector<uint32_t> Chain(uint32_t start, const std::vector<uint32_t>& fat, size_t limit) const;
  std::string ReadChain(uint32_t start, uint64_t size, bool mini) const;
  uint64_t StreamSize(size_t entry) const;
  void LoadFat();
  void LoadDirectory();

  std::string path_;
  std::string bytes_;
  uint32_t sectorSize_ = 512;
  uint32_t miniSectorSize_ = 64;
  uint32_t miniCutoff_ = 4096;
  size_t sectorCount_ = 0;
  std::vector<uint32_t> fat_, miniFat_;
  std::string directory_, miniStream_;
};

#pragma once
// The data folder of the components in the tests: the common application-data
// folder is a temporary one for the whole program, and every test gets its own
// product sub-folder, removed afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Folder() const { return folder_; }
  std::string InFolder(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

// A new empty temporary folder, removed with the object.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// The bytes as "1F 24 03" (for readable failures).
std::string HexBytes(const std::string& bytes);
// The message of what the call raises; "(no error)" when it returns.
std::string ErrorOf(const std::function<void()>& call);
// A zip archive holding the given entries (name → bytes).
void WriteZip(const std::string& path, const std::map<std::string, std::string>& entries);

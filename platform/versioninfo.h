#pragma once
// Version information of a program file: numbers, flags and named text
// entries (company, product, "DBVersionCorvana", ...).
//
// This system has no version resources inside program files. A program file
// P describes itself in a small text file "P.version" beside it, one
// "key=value" line per entry:
//
//   FileVersion=3.1.0.3
//   ProductVersion=3.1.0.3
//   ProductName=...            (CompanyName, FileDescription, InternalName,
//                               LegalCopyright, OriginalFileName, LegalTrademarks,
//                               Comments, DBVersionCorvana, or any other name)
//   Translation=0C0A04E4       (language and code page; several separated by commas)
//   Flags=Debug,PreRelease,Patched,PrivateBuild,SpecialBuild   (any of them)
//   FileType=Dll               (App when absent; a library is not read and
//                               gives no version information)
//
// Lines starting with ';' or '#' and "[section]" lines are ignored. The file
// counts as version information when it gives FileVersion or ProductVersion.
// Our own running program, when no such file lies beside it, reports the
// values compiled into it (version, "DBVersionCorvana").
//
// The text entries do not depend on the translation: a version file holds one
// set of texts, which every translation (and an empty translation list) reads.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TAppVersionInfo;

// Told after every change of a TAppVersionInfo it is attached to.
class IVersionInfoObserver {
 public:
  virtual ~IVersionInfoObserver() = default;
  virtual void VersionInfoChanged(TAppVersionInfo& sender) = 0;
  // The component is being destroyed; the observer must forget it.
  virtual void VersionInfoRemoved(TAppVersionInfo& sender) {}
};

class TAppVersionInfo {
 public:
  TAppVersionInfo();
  virtual ~TAppVersionInfo();
  TAppVersionInfo(const TAppVersionInfo&) = delete;
  TAppVersionInfo& operator=(const TAppVersionInfo&) = delete;

  // While disabled nothing is read and every entry is empty or 0.
  bool GetEnabled() const { return enabled_; }
  virtual void SetEnabled(bool value);

  // File to describe; empty means the running program. Stored without
  // surrounding blanks and control characters.
  const std::string& GetFileName() const { return fileName_; }
  virtual void SetFileName(const std::string& value);

  // Index of the translation in use: -1 when created, 0 after each read.
  int GetLanguageCharsetIndex() const { return languageCharsetIndex_; }
  void SetLanguageCharsetIndex(int value) { languageCharsetIndex_ = value; }
  // Translations as "LLLLCCCC" (language and code page, upper-case hexadecimal).
  const std::vector<std::string>& Translations() const { return translations_; }

  bool HasVersionInfo() const { return hasVersionInfo_; }

  uint32_t FileVersionMajor() const { return fileVersion_[0]; }
  uint32_t FileVersionMinor() const { return fileVersion_[1]; }
  uint32_t FileVersionRelease() const { return fileVersion_[2]; }
  uint32_t FileVersionBuild() const { return fileVersion_[3]; }
  uint32_t ProductVersionMajor() const { return productVersion_[0]; }
  uint32_t ProductVersionMinor() const { return productVersion_[1]; }
  uint32_t ProductVersionRelease() const { return productVersion_[2]; }
  uint32_t ProductVersionBuild() const { return productVersion_[3]; }

  bool IsDebugBuild() const { return fileFlags_ & 0x01; }
  bool IsPreRelease() const { return fileFlags_ & 0x02; }
  bool IsPatched() const { return fileFlags_ & 0x04; }
  bool IsPrivateBuild() const { return fileFlags_ & 0x08; }
  bool IsSpecialBuild() const { return fileFlags_ & 0x20; }
  bool IsDll() const { return isDll_; }

  // Last change of the version file (0 when there is none).
  TDateTime FileDate() const { return fileDate_; }

  std::string CompanyName() const { return QueryStringValue("CompanyName"); }
  std::string FileDescription() const { return QueryStringValue("FileDescription"); }
  std::string FileVersion() const { return QueryStringValue("FileVersion"); }
  std::string InternalName() const { return QueryStringValue("InternalName"); }
  std::string LegalCopyright() const { return QueryStringValue("LegalCopyright"); }
  std::string OriginalFileName() const { return QueryStringValue("OriginalFileName"); }
  std::string ProductName() const { return QueryStringValue("ProductName"); }
  std::string ProductVersion() const { return QueryStringValue("ProductVersion"); }
  std::string LegalTrademarks() const { return QueryStringValue("LegalTrademarks"); }
  std::string Comments() const { return QueryStringValue("Comments"); }

  // The named text entry (name matched without regard to case); empty when
  // disabled, without version information, or missing.
  std::string QueryStringValue(const std::string& name) const;

  // Text for an about box: product name, "Version: " and file version,
  // copyright and trademarks, company, description and comments, each only
  // when present.
  virtual std::string GetAboutBoxString() const;
  // Shows that text as an information notice with an OK button (platform/notifier.h).
  virtual void ShowAboutBox() const;

  // Fired after every change (after the attached observers were told).
  std::function<void(TAppVersionInfo&)> OnChange;

  // An observer attached twice is kept once.
  void Attach(IVersionInfoObserver* observer);
  void Detach(IVersionInfoObserver* observer);

  // Full file name of the running program.
  static std::string GetCurrentModuleFileName();

 protected:
  virtual void ClearVersionInfoData();
  virtual void FreeVersionInfoMemory();
  // Reads the version file of the current file. Missing files and files
  // without version lines leave the data empty; a version file that exists
  // but cannot be read raises EOSError.
  virtual void ReadVersionInfoFromFile();
  virtual void DoChanged();

 private:
  bool enabled_ = false;
  std::string fileName_;
  int languageCharsetIndex_ = -1;
  bool hasVersionInfo_ = false;
  uint32_t fileVersion_[4] = {0, 0, 0, 0};
  uint32_t productVersion_[4] = {0, 0, 0, 0};
  uint32_t fileFlags_ = 0;
  bool isDll_ = false;
  TDateTime fileDate_;
  std::vector<std::string> translations_;
  std::map<std::string, std::string> strings_;  // key: lower-case name
  std::vector<IVersionInfoObserver*> observers_;
};

#pragma once
// The standard folders in which the suite keeps its data, and the loading of
// stored pictures.
//
// Folders of this system (no closing separator):
//   application data         $XDG_DATA_HOME            (default $HOME/.local/share)
//   common application data  $CORVANA_COMMON_DATA      (default /var/lib)
//   documents                $XDG_DOCUMENTS_DIR        (default $HOME/Documents)
//   common documents         $CORVANA_COMMON_DOCUMENTS (default /srv)
// A folder that is missing is created with its parents; one that cannot be
// found or created is reported as an empty text.
//
// Product sub-folders are given with backslashes ("\Tavero\Corvana"); join
// them to a folder with PathJoin (platform/paths.h), which turns the
// backslashes into separators of this system.
#include <istream>
#include <memory>
#include <mutex>
#include <string>

#include "platform/picture.h"

class TVistaPaths {
 public:
  // Finds the four folders from the environment (creating the missing ones).
  // Programs use the shared instance of GetVistaPaths; tests may build their own.
  TVistaPaths();

  // Stores the product sub-folder and creates it, with its parents, under the
  // user's and the common application-data folders where it is missing.
  void SetSubcarpeta(const std::string& subcarpeta);
  // The last sub-folder given, as it was given; empty at first.
  std::string GetSubcarpeta() const;

  const std::string& GetAppData() const { return appData_; }
  const std::string& GetCommonAppData() const { return commonAppData_; }
  const std::string& GetDocuments() const { return documents_; }
  const std::string& GetCommonDocuments() const { return commonDocuments_; }

 private:
  mutable std::mutex mutex_;  // the sub-folder may be set again while other threads read it
  std::string subcarpeta_;
  std::string appData_;
  std::string commonAppData_;
  std::string documents_;
  std::string commonDocuments_;
};

// The program's shared instance, created on the first call (thread-safe) and never freed.
TVistaPaths& GetVistaPaths();

// Reads a whole stored picture from the stream (from its first byte, wherever
// the stream stands). Bytes 1 to 3 reading "PNG" make a PNG picture; anything
// else is kept in the format its signature tells (Unknown when none) and
// marked transparent. The caller owns the result.
std::unique_ptr<TPicture> CargarImagenDeStream(std::istream& stream);

#pragma once
// Settings kept in a CONFIG table (SECTION, OPTIONNAME, OPTIONVALUE), read and
// written by a path "Section\Option". Every value is stored as text; booleans
// are written as "TRUE"/"FALSE" and read from the words "TRUE, YES, Y" and
// "FALSE, NO, N" (any case). Values are bound as parameters, never spliced
// into the SQL. One storage may be read and written from several threads:
// its calls take turns on its connection.
//
// Reads outside a batch of writes run on one read-only, read-committed
// transaction of the storage's own, started on the first read and kept: it
// sees every value committed before each read, holds back no garbage
// collection (the engine ends such a transaction at its start) and costs no
// transaction per value. The storage owns that transaction; the database and
// the transaction it is given are the caller's. When the server drops the
// attachment (it stopped or restarted), a read outside a batch of writes
// closes it, opens it again and reads once more, so a long-lived storage
// outlives its server's restarts; the first use after CloseIfBrokenOrUnused
// closed it opens it again.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class TIBDatabase;
class TIBTransaction;

class TDBSettingsStorage {
 public:
  // The table lives in the transaction's database; neither is owned.
  explicit TDBSettingsStorage(TIBTransaction& tr);
  ~TDBSettingsStorage();
  TDBSettingsStorage(const TDBSettingsStorage&) = delete;
  TDBSettingsStorage& operator=(const TDBSettingsStorage&) = delete;

  TIBDatabase& Database() const;
  TIBTransaction& Transaction() const { return *tr_; }
  // Works through another transaction (for example a call's own).
  void SetTransaction(TIBTransaction& tr) { tr_ = &tr; }

  // Makes the table ready: connects the database when needed (again, when
  // its attachment was lost).
  void Activate();
  // Closes the attachment when it is broken (TIBDatabase::Broken), or when
  // the storage has not used it for `unused` (outside a batch of writes),
  // between two uses of the storage; the next use opens it again. Any thread.
  void CloseIfBrokenOrUnused(std::chrono::milliseconds unused);
  // Starts the table's transaction when it is not active.
  void StartTransaction();
  // Values are written as they are set, so there is nothing to flush; kept so
  // callers can mark the end of a batch of writes.
  void Flush() {}
  // Commits the table's transaction when it is active.
  void Commit();

  // Reads run on the table's transaction while it is active (a batch of
  // writes sees its own values), else on the storage's read-only one.
  bool ValueExists(const std::string& path);
  // A missing row gives the default; a row whose value is empty or NULL gives "".
  std::string ReadString(const std::string& path, const std::string& def);
  // Decimal text; a missing row or a text that is not an integer gives the default.
  int ReadInteger(const std::string& path, int def);
  // The true and false words; else an integer text (0 false, other true);
  // else (missing row, empty or other text) the default.
  bool ReadBoolean(const std::string& path, bool def);

  void WriteString(const std::string& path, const std::string& value);
  void WriteInteger(const std::string& path, int value);
  void WriteBoolean(const std::string& path, bool value);

  // "Section\Option" split at its last backslash (no backslash: empty section).
  static void SplitPath(const std::string& path, std::string& section, std::string& option);

 private:
  bool Read(const std::string& path, std::string& value);
  bool ReadOnce(const std::string& section, const std::string& option, std::string& value);

  TIBTransaction& ReadTransaction();

  TIBTransaction* tr_;
  std::unique_ptr<TIBTransaction> reader_;  // on tr_'s database
  bool perdida_ = false;                    // the attachment was lost or closed: the next read opens it again first
  std::chrono::steady_clock::time_point usada_ = std::chrono::steady_clock::now();  // its last use
  std::recursive_mutex mutex_;
};

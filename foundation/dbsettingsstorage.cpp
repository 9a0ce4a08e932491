#include "foundation/dbsettingsstorage.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {
bool IsWord(const std::string& v, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (SameText(v, w)) return true;
  return false;
}
}  // namespace

TDBSettingsStorage::TDBSettingsStorage(TIBTransaction& tr) : tr_(&tr) {}

TDBSettingsStorage::~TDBSettingsStorage() = default;

TIBDatabase& TDBSettingsStorage::Database() const { return tr_->Database(); }

void TDBSettingsStorage::Activate() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  usada_ = std::chrono::steady_clock::now();
  // An attachment the server dropped (stopped, restarted) is closed and
  // opened anew; its read transaction ended with it.
  if (Database().Broken()) Database().Close();
  if (!Database().Connected()) Database().Open();
}

void TDBSettingsStorage::CloseIfBrokenOrUnused(std::chrono::milliseconds unused) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!Database().Connected()) return;
  const bool sinUso = std::chrono::steady_clock::now() - usada_ >= unused && !tr_->InTransaction();
  if (!Database().Broken() && !sinUso) return;
  Database().Close();
  perdida_ = true;
}

void TDBSettingsStorage::StartTransaction() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Activate();
  if (!tr_->InTransaction()) tr_->StartTransaction();
}

void TDBSettingsStorage::Commit() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (tr_->InTransaction()) tr_->Commit();
}

void TDBSettingsStorage::SplitPath(const std::string& path, std::string& section, std::string& option) {
  const size_t p = path.rfind('\\');
  if (p == std::string::npos) {
    section.clear();
    option = path;
  } else {
    section = path.substr(0, p);
    option = path.substr(p + 1);
  }
}

TIBTransaction& TDBSettingsStorage::ReadTransaction() {
  if (tr_->InTransaction()) return *tr_;
  if (!reader_ || &reader_->Database() != &Database()) {
    // Read-only and read committed: each read sees what was committed before
    // it, and the engine keeps no row version for it, so it may stay open.
    reader_ = std::make_unique<TIBTransaction>(Database());
    reader_->Params = {"read", "read_committed", "rec_version", "nowait"};
  }
  return *reader_;
}

bool TDBSettingsStorage::Read(const std::string& path, std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  usada_ = std::chrono::steady_clock::now();
  std::string section, option;
  SplitPath(path, section, option);
  for (int vez = 1;; ++vez) {
    try {
      if (perdida_) Activate();
      const bool found = ReadOnce(section, option, value);
      perdida_ = false;
      return found;
    } catch (const EIBError& e) {
      // The attachment was lost outside a batch of writes, which would go
      // with it: the read runs once more on a new one (Activate, here and in
      // the reads that follow until one succeeds), which raises at once
      // while the server is known to be down.
      if (!e.IsConnectionLost() || tr_->InTransaction()) throw;
      perdida_ = true;
      if (vez > 1) throw;
    }
  }
}

bool TDBSettingsStorage::ReadOnce(const std::string& section, const std::string& option, std::string& value) {
  TIBQuery q(Database(), ReadTransaction());
  OpenSQL(q, {"SELECT OPTIONVALUE FROM CONFIG WHERE SECTION=:SECTION AND OPTIONNAME=:OPTIONNAME"},
          {{"SECTION", section}, {"OPTIONNAME", option}});
  const bool found = !q.IsEmpty();
  if (found) value = q.Fields(0).AsString();
  q.Close();
  return found;
}

bool TDBSettingsStorage::ValueExists(const std::string& path) {
  std::string v;
  return Read(path, v);
}

std::string TDBSettingsStorage::ReadString(const std::string& path, const std::string& def) {
  std::string v;
  return Read(path, v) ? v : def;
}

int TDBSettingsStorage::ReadInteger(const std::string& path, int def) {
  std::string v;
  if (!Read(path, v)) return def;
  int n = 0;
  return TryStrToInt(Trim(v), n) ? n : def;
}

bool TDBSettingsStorage::ReadBoolean(const std::string& path, bool def) {
  std::string v;
  if (!Read(path, v)) return def;
  v = Trim(v);
  if (IsWord(v, {"TRUE", "YES", "Y"})) return true;
  if (IsWord(v, {"FALSE", "NO", "N"})) return false;
  int n = 0;
  if (TryStrToInt(v, n)) return n != 0;
  return def;
}

void TDBSettingsStorage::WriteString(const std::string& path, const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  usada_ = std::chrono::steady_clock::now();
  std::string section, option;
  SplitPath(path, section, option);
  TIBSQL s(Database(), *tr_);
  ExecSQL(s,
          {"UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE)",
           "VALUES (:SECTION, :OPTIONNAME, :OPTIONVALUE) MATCHING (SECTION, OPTIONNAME)"},
          {{"SECTION", section}, {"OPTIONNAME", option}, {"OPTIONVALUE", value}});
}

void TDBSettingsStorage::WriteInteger(const std::string& path, int value) { WriteString(path, std::to_string(value)); }

void TDBSettingsStorage::WriteBoolean(const std::string& path, bool value) {
  WriteString(path, value ? "TRUE" : "FALSE");
}

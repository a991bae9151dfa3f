#include "platform/prefs/PreferenceStore.h"

#include "platform/prefs/PlayerPrefs.h"

#include "platform/core/Log.h"
#include "platform/datafile/Quote.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

namespace rt {
namespace {

namespace fs = std::filesystem;

// Marks our files in the SQLite header ("WRPF"), so a store can be told from any other
// SQLite database before SQLite itself touches the file.
constexpr uint32_t kApplicationId = 0x57525046;
// Layout of the `prefs` table; a file with a higher number was written by a newer build.
constexpr uint32_t kSchemaVersion = 1;

// A stored value's kind, as kept in the `kind` column.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
    "  value"  // no declared type: SQLite keeps the integer or real exactly as bound
    ") WITHOUT ROWID;";

constexpr const char* kAdvice = "; move it away or pass --prefs DIR";

[[noreturn]] void Refuse(const fs::path& file, std::string_view problem,
                         std::string_view advice = kAdvice) {
  std::string line = "prefs: ";
  line += file.string();
  line += ' ';
  // SQLite's integrity reports span lines; the error stays one.
  for (char c : problem) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += advice;
  throw PrefsError(line);
}

// Turns an SQLite failure while opening or checking a store into the line that says what to
// do about it.
[[noreturn]] void RefuseSqlite(const fs::path& file, int rc, const std::string& message) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      Refuse(file, "is in use by another process or store",
             "; close the other one or pass --prefs DIR");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      Refuse(file, "is damaged (" + message + ")");
    default:
      Refuse(file, "cannot be opened (" + message + ")", "; pass --prefs DIR");
  }
}

uint32_t ReadBigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

enum class FileState { Missing, Empty, Ours };

// Decides from the raw header alone whether the file at `file` is one of our stores, so a
// foreign or damaged file is refused before SQLite opens it (SQLite could otherwise replay a
// journal into it or checkpoint on close).
FileState Inspect(const fs::path& file) {
  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return FileState::Missing;
  if (ec) Refuse(file, "cannot be examined (" + ec.message() + ")");
  if (!fs::is_regular_file(status)) Refuse(file, "is not a regular file");
  uintmax_t size = fs::file_size(file, ec);
  if (ec) Refuse(file, "cannot be examined (" + ec.message() + ")");
  if (size == 0) return FileState::Empty;

  // The database header is the first 100 bytes of the file.
  std::array<unsigned char, 100> header{};
  std::ifstream in(file, std::ios::binary);
  if (!in) Refuse(file, std::string("cannot be read (") + std::strerror(errno) + ")");
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
  if (in.gcount() < static_cast<std::streamsize>(header.size()) ||
      std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
    Refuse(file, "is damaged (not an SQLite database)");
  }
  if (ReadBigEndian32(&header[68]) != kApplicationId) {
    Refuse(file, "is not a Wildrun preference store (foreign SQLite schema)");
  }
  uint32_t version = ReadBigEndian32(&header[60]);
  if (version > kSchemaVersion) {
    Refuse(file, "was written by a newer Wildrun (store layout " + std::to_string(version) +
                     ", this build reads " + std::to_string(kSchemaVersion) + ")");
  }
  if (version != kSchemaVersion) {
    Refuse(file, "is damaged (unknown store layout " + std::to_string(version) + ")");
  }
  return FileState::Ours;
}

// A journal or write-ahead log beside a missing or empty store belongs to some earlier file;
// SQLite would replay it into the new store, so it is left for the user to look at.
void RefuseLeftovers(const fs::path& file) {
  for (const char* suffix : {"-wal", "-journal"}) {
    fs::path leftover = file;
    leftover += suffix;
    std::error_code ec;
    if (fs::exists(leftover, ec)) {
      Refuse(leftover, "is left over from an earlier store that is gone");
    }
  }
}

// The name of a store being made: the store's name, ".new-" and mkstemp's six characters.
bool IsCreationName(std::string_view name) {
  const std::string prefix = std::string(PreferenceStore::kFileName) + ".new-";
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size())) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// A store whose making was cut short (the process was killed between the temporary file and
// its rename) leaves "prefs.sqlite.new-XXXXXX" and perhaps its journal or log: they hold no
// data, since the store they would have become was empty, and nothing else removes them. A
// making still under way holds a lock on its file, so only files nobody holds are removed;
// the store itself and anything else in the folder are never touched.
void RemoveCreationLeftovers(const fs::path& folder) {
  static constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};
  std::error_code ec;
  std::vector<fs::path> made, companions;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsCreationName(name)) {
      made.push_back(it->path());
      continue;
    }
    for (const char* suffix : kCompanions) {
      const std::string_view n = name;
      if (n.ends_with(suffix) && IsCreationName(n.substr(0, n.size() - std::strlen(suffix)))) companions.push_back(it->path());
    }
  }
  for (const fs::path& file : made) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      for (const char* suffix : kCompanions) ::unlink((file.string() + suffix).c_str());
      ::unlink(file.c_str());
    }
    ::close(fd);
  }
  // A journal or log whose file is gone belongs to no making under way.
  for (const fs::path& file : companions) {
    std::string base = file.string();
    base.resize(base.rfind('-'));
    if (!fs::exists(fs::symlink_status(base, ec)) && fs::is_regular_file(fs::symlink_status(file, ec))) fs::remove(file, ec);
  }
}

void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the data is synced; only the name's durability is at stake
  ::fsync(fd);
  ::close(fd);
}

void Exec(sqlite3* db, const std::string& sql, const fs::path& file) {
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    RefuseSqlite(file, rc, message);
  }
}

// Runs a statement that answers with one text row and returns that text.
std::string QueryText(sqlite3* db, const char* sql, const fs::path& file) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  std::string text;
  if (rc == SQLITE_ROW) {
    const unsigned char* column = sqlite3_column_text(statement, 0);
    if (column) text = reinterpret_cast<const char*>(column);
  }
  std::string message = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  if (rc != SQLITE_ROW) RefuseSqlite(file, rc, message);
  return text;
}

// Builds a complete empty store in a temporary file beside `file` and then gives it the
// store's name in one step, so that the name never refers to a half-made store. Returns false
// when another store appeared under the name meanwhile.
bool CreateStore(const fs::path& file, bool replaceEmpty) {
  // The temporary file stays locked while it is made, so that another process opening the
  // folder meanwhile does not take it for a leftover; it is the same file under its name
  // once locked, or made again.
  std::string temp;
  int fd = -1;
  for (bool locked = false; !locked;) {
    temp = file.string() + ".new-XXXXXX";
    fd = ::mkstemp(temp.data());
    if (fd < 0) {
      Refuse(file, std::string("cannot be created (") + std::strerror(errno) + ")",
             "; pass --prefs DIR");
    }
    struct stat held {}, named {};
    locked = ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::stat(temp.c_str(), &named) == 0 &&
             held.st_ino == named.st_ino && held.st_dev == named.st_dev;
    if (!locked) ::close(fd);
  }

  // Closed only after SQLite has let go of the file: closing another descriptor of a file
  // that SQLite has open would drop SQLite's own locks on it.
  struct TempGuard {
    std::string path;
    int fd;
    bool keep = false;
    ~TempGuard() {
      if (!keep) ::unlink(path.c_str());
      ::close(fd);
    }
  } guard{temp, fd};

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    Refuse(file, "cannot be created (" + message + ")", "; pass --prefs DIR");
  }
  std::string setup = "PRAGMA synchronous=FULL; BEGIN; PRAGMA application_id=" +
                      std::to_string(kApplicationId) +
                      "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; " +
                      kCreateSchema + " COMMIT; PRAGMA journal_mode=WAL;";
  try {
    Exec(db, setup, file);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  // Closing the only connection checkpoints the log into the file and syncs it.
  if (sqlite3_close(db) != SQLITE_OK) {
    Refuse(file, "cannot be created (closing the new store failed)", "; pass --prefs DIR");
  }

  if (replaceEmpty) {
    if (::rename(temp.c_str(), file.c_str()) != 0) {
      Refuse(file, std::string("cannot be created (") + std::strerror(errno) + ")",
             "; pass --prefs DIR");
    }
    guard.keep = true;
  } else if (::link(temp.c_str(), file.c_str()) != 0) {
    if (errno == EEXIST) return false;
    Refuse(file, std::string("cannot be created (") + std::strerror(errno) + ")",
           "; pass --prefs DIR");
  }
  SyncFolder(file.parent_path());
  return true;
}

bool SameValue(const std::variant<int, float>& a, const std::variant<int, float>& b) {
  if (a.index() != b.index()) return false;
  if (const int* i = std::get_if<int>(&a)) return *i == std::get<int>(b);
  float fa = std::get<float>(a);
  float fb = std::get<float>(b);
  return std::memcmp(&fa, &fb, sizeof fa) == 0;  // tells -0 from 0, and NaN equals itself
}

}  // namespace

fs::path PreferenceStore::DefaultFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "wildrun";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* user = ::getpwuid(::getuid());
    if (user && user->pw_dir) home = user->pw_dir;
  }
  if (!home || !*home) {
    throw PrefsError("prefs: no home folder to keep preferences in (HOME is not set); "
                     "pass --prefs DIR");
  }
  return fs::path(home) / ".local" / "share" / "wildrun";
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const fs::path& folder) {
  if (folder.empty()) {
    throw PrefsError("prefs: no folder given for the preference store; pass --prefs DIR");
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    throw PrefsError("prefs: cannot use folder " + folder.string() + " (" +
                     (ec ? ec.message() : std::string("not a folder")) + "); pass --prefs DIR");
  }
  const fs::path file = folder / kFileName;
  RemoveCreationLeftovers(folder);

  // When another store appears under the name while ours is being made, that one is
  // inspected and opened instead.
  for (bool created = false; !created;) {
    FileState state = Inspect(file);
    if (state == FileState::Ours) break;
    RefuseLeftovers(file);
    created = CreateStore(file, state == FileState::Empty);
  }

  // SQLite makes the log file when it first reads the store; a store refused after that
  // must not leave a new empty one behind.
  fs::path wal = file;
  wal += "-wal";
  const bool hadWal = fs::exists(wal, ec);
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  store->file_ = file;
  try {
    store->Attach();
  } catch (const PrefsError&) {
    store.reset();
    if (!hadWal && fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) == 0) {
      fs::remove(wal, ec);
    }
    throw;
  }
  return store;
}

// Connects to a file that Inspect has found to be ours, checks it, loads the mirror and
// readies the statements that the writes use.
void PreferenceStore::Attach() {
  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) RefuseSqlite(file_, rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  if (sqlite3_db_readonly(db_, "main") == 1) {
    Refuse(file_, "is read-only", "; make it writable or pass --prefs DIR");
  }

  // Until the file has passed its checks, closing must not write to it.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Exclusive locking keeps the file ours for the store's life (so the mirror stays true) and
  // keeps the write-ahead log's index in memory instead of a shared-memory file. Full
  // synchronous commits make every write durable when it returns.
  Exec(db_, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL;", file_);

  // The first read takes the lock, so a store already open elsewhere shows up here.
  std::string verdict = QueryText(db_, "PRAGMA quick_check(1)", file_);
  if (verdict != "ok") Refuse(file_, "is damaged (integrity check: " + verdict + ")");
  Load();

  // The write-ahead log makes a commit one appended, synced record rather than a rewrite of
  // the pages and a journal; with full sync it is as durable.
  std::string mode = QueryText(db_, "PRAGMA journal_mode=WAL", file_);
  if (mode != "wal") {
    Refuse(file_, "cannot keep a write-ahead log (journal mode " + mode + ")",
           "; pass --prefs DIR");
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  // Keys are always bound, never spliced into the text.
  auto prepare = [&](const char* sql, sqlite3_stmt** statement) {
    int result = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    if (result != SQLITE_OK) RefuseSqlite(file_, result, sqlite3_errmsg(db_));
  };
  prepare(
      "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
      &upsert_);
  prepare("DELETE FROM prefs WHERE key = ?1", &delete_);
  prepare("DELETE FROM prefs", &deleteAll_);
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
  return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

PreferenceStore::~PreferenceStore() {
  PlayerPrefs::Forget(this);
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_finalize(deleteAll_);
  sqlite3_close(db_);
}

// Fills the mirror from the file, checking each row as it goes: a row this build cannot
// read means the file is not what it claims to be.
void PreferenceStore::Load() {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &select, nullptr) !=
      SQLITE_OK) {
    std::string message = sqlite3_errmsg(db_);
    Refuse(file_, "is damaged (" + message + ")");
  }
  struct Finalize {
    sqlite3_stmt* statement;
    ~Finalize() { sqlite3_finalize(statement); }
  } finalize{select};

  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(select, 0)));
    int kind = sqlite3_column_int(select, 1);
    int type = sqlite3_column_type(select, 2);
    if (kind == kKindInt && type == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(select, 2);
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        values_.emplace(std::move(key), static_cast<int>(v));
        continue;
      }
    } else if (kind == kKindFloat && type == SQLITE_FLOAT) {
      values_.emplace(std::move(key), static_cast<float>(sqlite3_column_double(select, 2)));
      continue;
    } else if (kind == kKindFloat && type == SQLITE_NULL) {
      // SQLite stores a NaN as NULL.
      values_.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
      continue;
    }
    Refuse(file_, "is damaged (key " + Quote(key) + " holds a value this build cannot read)");
  }
  if (rc != SQLITE_DONE) {
    std::string message = sqlite3_errmsg(db_);
    Refuse(file_, "is damaged (" + message + ")");
  }
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : defaultValue;
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void PreferenceStore::SetInt(std::string_view key, int value) { Write(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // The file keeps every NaN as one quiet NaN; the mirror does the same, so it reads as a
  // reopened store would.
  if (std::isnan(value)) value = std::numeric_limits<float>::quiet_NaN();
  Write(key, value);
}

void PreferenceStore::Write(std::string_view key, Value value) {
  auto it = values_.find(key);
  // The file already holds exactly this value: nothing to make durable.
  if (it != values_.end() && SameValue(it->second, value) && !unsaved_.contains(key)) return;

  if (db_) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
      sqlite3_bind_int(upsert_, 2, kKindInt);
      sqlite3_bind_int(upsert_, 3, *i);
    } else {
      float f = std::get<float>(value);
      sqlite3_bind_int(upsert_, 2, kKindFloat);
      if (std::isnan(f)) {
        sqlite3_bind_null(upsert_, 3);
      } else {
        sqlite3_bind_double(upsert_, 3, static_cast<double>(f));
      }
    }
    const bool stored = sqlite3_step(upsert_) == SQLITE_DONE;
    if (stored) {
      sqlite3_reset(upsert_);
      sqlite3_clear_bindings(upsert_);
      Saved(key);
    } else {
      Refused("write", key);
    }
  }
  if (it != values_.end()) {
    it->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  if (db_) {
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(delete_) == SQLITE_DONE) {
      sqlite3_reset(delete_);
      sqlite3_clear_bindings(delete_);
      Saved(key);
    } else {
      Refused("delete", key);
    }
  }
  values_.erase(it);
}

void PreferenceStore::DeleteAll() {
  if (values_.empty()) return;
  if (db_) {
    if (sqlite3_step(deleteAll_) == SQLITE_DONE) {
      sqlite3_reset(deleteAll_);
      unsaved_.clear();
    } else {
      Refused("delete", {}, true);
    }
  }
  values_.clear();
}

void PreferenceStore::Saved(std::string_view key) {
  if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
}

// Called with the failed statement still holding its error. The game plays on: the change
// is kept in memory, the file keeps what it had, and every statement is reset so the store
// writes again once the cause (a full disk, say) is gone. One line per key, not per write.
void PreferenceStore::Refused(std::string_view action, std::string_view key, bool everyKey) {
  const std::string problem = sqlite3_errmsg(db_);
  for (sqlite3_stmt* statement : {upsert_, delete_, deleteAll_}) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  if (!everyKey && !unsaved_.emplace(key).second) return;
  LogError("prefs: " + OneLine(file_.string()) + ": cannot " + std::string(action) + " " +
           (everyKey ? std::string("every key") : "key " + Quote(key)) + " (" + problem +
           "); the change is kept for this run only");
}

}  // namespace rt

/*
 * Opens preference stores in throwaway folders and checks what they read back, keep on disk,
 * refuse and log. Contract rows go through Apply and ExpectReads, while refusal rows build a bad
 * file, snapshot it and compare it after the failed open. Later tests cover leftovers, writes
 * refused by a wrapped SQLite file system, a killed writer, the default folder and the static
 * front that forwards to the installed store. A file store holds its file for itself, so a test
 * ends one store, by a scope, reset() or the end of a statement, before it opens the next on that
 * folder.
 */
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using rt::PlayerPrefs;
using rt::PreferenceStore;
using rt::PrefsError;

namespace {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  // mkdtemp writes the unique suffix over the six X characters in place, so it needs the writable
  // buffer of the string, not a literal. Declare the folder before the stores that use it: locals
  // end in reverse order, so the stores then close before the folder is deleted.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "wr-prefs-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  fs::path Store() const { return path_ / PreferenceStore::kFileName; }

 private:
  fs::path path_;
};

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a
// missing file and an empty one look the same here; tests that care also check Listing or
// fs::exists.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or replaces its content. The stream is a temporary, so the file is flushed and
// closed by the time the function returns and can be opened by SQLite at once.
void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Bare names of the direct entries, without subfolders' contents. A set makes the comparison
// independent of the order in which the directory is read.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Runs SQL on the file directly through SQLite, behind the store's back, and creates the database
// if there is none. The ASSERT returns from this helper only, so a caller goes on after a failed
// open.
void RunSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Equal as stored: -0 differs from 0, and any NaN matches any NaN.
bool SameFloat(float a, float b) {
  // NaN is settled first because two NaNs can differ in their bits, which the byte comparison
  // below would report as a difference.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The contract as a table: a few writes, then every read of one key. Each row runs on a store
// in memory and on a store in a file, and on the file again after it has been reopened.

struct Op {
  // Rows fill the fields by position, so a float write has to pass an unused int first: {SetFloat,
  // "K", 0, 1.5f} stores 1.5. The deletes ignore both values, and DeleteAll ignores the key too.
  enum Kind { SetInt, SetFloat, Delete, DeleteAll } kind;
  std::string key;
  int i = 0;
  float f = 0;
};

// The four reads and the presence check made on one key. A value of the other kind reads like an
// absent one although the key is present: after SetFloat("Volume", 0.75f) the row expects getInt
// 0, getIntOr7 7, both float reads 0.75 and has true.
struct Reads {
  int getInt;
  int getIntOr7;
  float getFloat;
  float getFloatOr2_5;
  bool has;
};

struct ContractCase {
  const char* name;
  std::vector<Op> ops;
  std::string key;  // the key read
  Reads expect;
  // Keys left in the whole store after all writes, not just the key read: writing K and Other and
  // then deleting K leaves 1.
  size_t keyCount;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
// What a missing key gives: zero without a default, otherwise the default that ExpectReads passes
// in, 7 or 2.5.
const Reads kAbsent{0, 7, 0.0f, 2.5f, false};

const std::vector<ContractCase>& ContractCases() {
  // Built on the first call and then shared by both contract tests, so a new row is tried in
  // memory, in a file and after reopening. The key with an embedded NUL is given with its length
  // of 3, since a string made from the bare literal would end after the "a" and become the other
  // key of that row.
  static const std::vector<ContractCase> cases = {
      {"absent key reads 0 or the default", {}, "LevelsUnlocked", kAbsent, 0},
      {"int", {{Op::SetInt, "LevelsUnlocked", 5}}, "LevelsUnlocked", {5, 5, 0, 2.5f, true}, 1},
      {"float", {{Op::SetFloat, "Volume", 0, 0.75f}}, "Volume", {0, 7, 0.75f, 0.75f, true}, 1},
      {"int overwritten by int", {{Op::SetInt, "K", 1}, {Op::SetInt, "K", 2}}, "K",
       {2, 2, 0, 2.5f, true}, 1},
      {"float replaces int", {{Op::SetInt, "K", 9}, {Op::SetFloat, "K", 0, 1.5f}}, "K",
       {0, 7, 1.5f, 1.5f, true}, 1},
      {"int replaces float", {{Op::SetFloat, "K", 0, 1.5f}, {Op::SetInt, "K", 9}}, "K",
       {9, 9, 0, 2.5f, true}, 1},
      {"int zero is present", {{Op::SetInt, "K", 0}}, "K", {0, 0, 0, 2.5f, true}, 1},
      {"int extremes", {{Op::SetInt, "Lo", kMin}, {Op::SetInt, "Hi", kMax}}, "Lo",
       {kMin, kMin, 0, 2.5f, true}, 2},
      {"negative zero keeps its sign", {{Op::SetFloat, "K", 0, -0.0f}}, "K",
       {0, 7, -0.0f, -0.0f, true}, 1},
      {"infinity", {{Op::SetFloat, "K", 0, -kInf}}, "K", {0, 7, -kInf, -kInf, true}, 1},
      {"NaN", {{Op::SetFloat, "K", 0, kNaN}}, "K", {0, 7, kNaN, kNaN, true}, 1},
      {"smallest subnormal", {{Op::SetFloat, "K", 0, kTiny}}, "K", {0, 7, kTiny, kTiny, true}, 1},
      {"delete", {{Op::SetInt, "K", 3}, {Op::SetInt, "Other", 4}, {Op::Delete, "K"}}, "K",
       kAbsent, 1},
      {"delete of an absent key", {{Op::SetInt, "Other", 4}, {Op::Delete, "K"}}, "Other",
       {4, 4, 0, 2.5f, true}, 1},
      {"delete all", {{Op::SetInt, "A", 1}, {Op::SetFloat, "B", 0, 2}, {Op::DeleteAll, ""}},
       "A", kAbsent, 0},
      {"write after delete all", {{Op::SetInt, "A", 1}, {Op::DeleteAll, ""}, {Op::SetInt, "A", 2}},
       "A", {2, 2, 0, 2.5f, true}, 1},
      {"keys are case-sensitive", {{Op::SetInt, "level", 1}}, "Level", kAbsent, 1},
      {"keys differing in case are two keys", {{Op::SetInt, "level", 1}, {Op::SetInt, "Level", 2}},
       "level", {1, 1, 0, 2.5f, true}, 2},
      {"empty key", {{Op::SetInt, "", 6}}, "", {6, 6, 0, 2.5f, true}, 1},
      {"key with an embedded NUL is not its prefix",
       {{Op::SetInt, std::string("a\0b", 3), 1}, {Op::SetInt, "a", 2}}, std::string("a\0b", 3),
       {1, 1, 0, 2.5f, true}, 2},
      {"key that looks like SQL stays a key",
       {{Op::SetInt, "x'); DELETE FROM prefs; --", 8}, {Op::SetInt, "y", 1}},
       "x'); DELETE FROM prefs; --", {8, 8, 0, 2.5f, true}, 2},
      {"key with quotes, percent and non-ASCII", {{Op::SetFloat, "\"Bär\" 100% ''", 0, 3.25f}},
       "\"Bär\" 100% ''", {0, 7, 3.25f, 3.25f, true}, 1},
  };
  return cases;
}

void Apply(PreferenceStore& store, const Op& op) {
  switch (op.kind) {
    case Op::SetInt: store.SetInt(op.key, op.i); break;
    case Op::SetFloat: store.SetFloat(op.key, op.f); break;
    case Op::Delete: store.DeleteKey(op.key); break;
    case Op::DeleteAll: store.DeleteAll(); break;
  }
}

// Uses EXPECT throughout, so one run shows every read that differs. The trace adds the row's name
// and the stage to each failure, which the loops over the table would otherwise hide.
void ExpectReads(const PreferenceStore& store, const ContractCase& c, const char* stage) {
  SCOPED_TRACE(std::string(c.name) + ", " + stage);
  EXPECT_EQ(store.GetInt(c.key), c.expect.getInt);
  EXPECT_EQ(store.GetInt(c.key, 7), c.expect.getIntOr7);
  // Compared with SameFloat because == would accept 0 for -0 and would fail the NaN row even when
  // the store is right.
  EXPECT_PRED2(SameFloat, store.GetFloat(c.key), c.expect.getFloat);
  EXPECT_PRED2(SameFloat, store.GetFloat(c.key, 2.5f), c.expect.getFloatOr2_5);
  EXPECT_EQ(store.HasKey(c.key), c.expect.has);
  EXPECT_EQ(store.KeyCount(), c.keyCount);
}

TEST(PreferenceStore, ContractInMemory) {
  for (const ContractCase& c : ContractCases()) {
    // A new store for each row, so keyCount sees no keys from the row before.
    auto store = PreferenceStore::OpenInMemory();
    for (const Op& op : c.ops) Apply(*store, op);
    ExpectReads(*store, c, "in memory");
  }
}

TEST(PreferenceStore, ContractInFileAndAfterReopen) {
  for (const ContractCase& c : ContractCases()) {
    TempFolder folder;
    {
      // The inner block closes this store before the folder is opened again; a second store on a
      // file in use is refused. The reads after reopening can therefore come only from what
      // reached the file.
      auto store = PreferenceStore::Open(folder.Path());
      for (const Op& op : c.ops) Apply(*store, op);
      ExpectReads(*store, c, "in file");
    }
    auto reopened = PreferenceStore::Open(folder.Path());
    ExpectReads(*reopened, c, "after reopening");
  }
}

TEST(PreferenceStore, OpenMakesTheFolderAndAnEmptyFileBecomesANewStore) {
  TempFolder folder;
  const fs::path nested = folder.Path() / "a" / "b";
  {
    auto store = PreferenceStore::Open(nested);
    // Spells the file name out instead of using kFileName, so a change of the constant that would
    // orphan players' existing files fails here.
    EXPECT_EQ(store->File(), nested / "prefs.sqlite");
    store->SetInt("Coins", 120);
  }
  EXPECT_EQ(Listing(nested), std::set<std::string>{"prefs.sqlite"})
      << "a closed store should leave only its file behind";
  // The store is a temporary that closes at the end of the statement.
  EXPECT_EQ(PreferenceStore::Open(nested)->GetInt("Coins"), 120);

  WriteFile(folder.Store(), "");
  auto store = PreferenceStore::Open(folder.Path());
  store->SetFloat("Sensitivity", 0.5f);
  // Closed by hand so that the next line reads the file and is not refused.
  store.reset();
  EXPECT_EQ(PreferenceStore::Open(folder.Path())->GetFloat("Sensitivity"), 0.5f);
}

TEST(PreferenceStore, ASecondStoreOnTheSameFileIsRefusedWhileTheFirstLives) {
  TempFolder folder;
  auto first = PreferenceStore::Open(folder.Path());
  first->SetInt("K", 1);
  // The refusal has to come from Open itself, and its message has to say that the file is in use.
  // FAIL ends the test when no exception is thrown; an exception of another type is not caught
  // here and fails the test as well.
  try {
    PreferenceStore::Open(folder.Path());
    FAIL() << "a second store would read a copy that the first one's writes make stale";
  } catch (const PrefsError& error) {
    EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos) << error.what();
  }
  // The failed attempt must not disturb the first store: it still takes a write, and once it is
  // gone the file opens again and holds the 2.
  first->SetInt("K", 2);
  first.reset();
  EXPECT_EQ(PreferenceStore::Open(folder.Path())->GetInt("K"), 2);
}

// Files that are not healthy stores of ours: refused with one line naming the file, and left
// exactly as they were, with nothing added beside them.

struct RefusalCase {
  const char* name;
  // Builds the file at the given path and must have closed it on return, because the test takes
  // its snapshot right afterwards. The lambdas in the table capture nothing, so they convert to
  // this plain function pointer.
  void (*make)(const fs::path& store);
  const char* problem;  // expected in the message
};

// Open takes the folder, hence parent_path(). The temporary store closes at the end of its
// statement, so RunSql then works on a complete file that no store holds. A null extraSql leaves
// the healthy store as it is.
void MakeOurStore(const fs::path& store, const char* extraSql) {
  PreferenceStore::Open(store.parent_path())->SetInt("K", 1);
  if (extraSql) RunSql(store, extraSql);
}

// Ordered from files that are not SQLite at all to real stores with one thing wrong. The truncated
// header is given with its length, 18, because it contains NUL bytes at which a string made from
// the bare literal would stop.
const RefusalCase kRefusals[] = {
    {"text file", [](const fs::path& s) { WriteFile(s, "volume=3\nlevel=2\n"); },
     "is damaged (not an SQLite database)"},
    {"truncated SQLite header",
     [](const fs::path& s) { WriteFile(s, std::string("SQLite format 3\0\x10\0", 18)); },
     "is damaged (not an SQLite database)"},
    {"foreign SQLite database",
     [](const fs::path& s) {
       // A sound SQLite database, so opening and reading it works; only its schema tells that it
       // belongs to something else.
       RunSql(s, "CREATE TABLE scores (name TEXT, points INTEGER);"
                 "INSERT INTO scores VALUES ('ann', 10);");
     },
     "is not a Wildrun preference store (foreign SQLite schema)"},
    {"foreign database with a table shaped like ours",
     [](const fs::path& s) {
       // Has a prefs table with key, kind and value columns and a plausible row, yet must be
       // refused: a matching table alone does not make a file ours.
       RunSql(s, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                 " WITHOUT ROWID; INSERT INTO prefs VALUES ('K', 0, 1);");
     },
     "is not a Wildrun preference store (foreign SQLite schema)"},
    {"store of a newer layout",
     [](const fs::path& s) { MakeOurStore(s, "PRAGMA user_version = 2;"); },
     "was written by a newer Wildrun"},
    {"store with a value of an unknown kind",
     [](const fs::path& s) {
       // The insert satisfies the table, so SQLite sees nothing wrong. The fault is the pairing of
       // kind 0 with a text value, which only a check of each row can find, and the message names
       // the key.
       MakeOurStore(s, "INSERT INTO prefs VALUES ('Name', 0, 'text');");
     },
     "is damaged (key \"Name\" holds a value this build cannot read)"},
    {"store with a damaged page",
     [](const fs::path& s) {
       // The blob of 20000 bytes needs several pages, so the file reaches well past byte 4160 and
       // the loop below stays inside the string.
       MakeOurStore(s, "CREATE TABLE padding (x); INSERT INTO padding VALUES (zeroblob(20000));");
       std::string bytes = ReadFile(s);
       // With pages of 4096 bytes the second page starts at offset 4096. Overwriting 64 bytes
       // there leaves the file's length and its first page, with the SQLite header, intact.
       for (size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = '\x5a';  // the second page's header
       WriteFile(s, bytes);
     },
     "is damaged"},
};

TEST(PreferenceStore, FilesThatAreNotOurHealthyStoresAreRefusedAndLeftUntouched) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.make(folder.Store());
    // Both snapshots are taken after the file is made and before Open sees it, so any later
    // difference is Open's doing.
    const std::string before = ReadFile(folder.Store());
    const std::set<std::string> listing = Listing(folder.Path());

    try {
      PreferenceStore::Open(folder.Path());
      ADD_FAILURE() << "the file should have been refused";
    } catch (const PrefsError& error) {
      const std::string line = error.what();
      // rfind with position 0 looks only at the start of the line, which makes this a test for the
      // prefix "prefs: FILE ".
      EXPECT_EQ(line.rfind("prefs: " + folder.Store().string() + " ", 0), 0u) << line;
      EXPECT_NE(line.find(c.problem), std::string::npos) << line;
      // The player is told of the option that picks another folder.
      EXPECT_NE(line.find("--prefs DIR"), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps the bytes of a whole database out of a
    // failure message.
    EXPECT_TRUE(ReadFile(folder.Store()) == before) << "the refused file was changed";
    // Catches side files such as a journal or a write-ahead log that looking into the file could
    // create.
    EXPECT_EQ(Listing(folder.Path()), listing) << "files were left beside the refused one";
  }
}

TEST(PreferenceStore, ALogLeftOverWithoutItsStoreIsNotReplayedIntoANewOne) {
  TempFolder folder;
  fs::path wal = folder.Store();
  // += appends to the file name without a separator and gives prefs.sqlite-wal, the name under
  // which SQLite looks for the write-ahead log of that database. A new database made beside it
  // could be paired with a log that was never its own.
  wal += "-wal";
  WriteFile(wal, "stale log");
  EXPECT_THROW(PreferenceStore::Open(folder.Path()), PrefsError);
  EXPECT_EQ(ReadFile(wal), "stale log");
  // The refusal must come before a store is created, or the next start would find a store and a
  // stale log together.
  EXPECT_FALSE(fs::exists(folder.Store()));
}

TEST(PreferenceStore, OpenRemovesWhatAnInterruptedMakingLeftAndNothingElse) {
  TempFolder folder;
  PreferenceStore::Open(folder.Path())->SetInt("Coins", 7);
  // Taken after the temporary store has closed, as the reference for the check that cleaning up
  // leaves the store's bytes alone.
  const std::string store = ReadFile(folder.Store());
  // What a kill while a new store was being made leaves, beside files that only look alike.
  const std::vector<std::string> leftovers = {"prefs.sqlite.new-Ab3xYz", "prefs.sqlite.new-Ab3xYz-journal",
                                              "prefs.sqlite.new-Q1w2E3", "prefs.sqlite.new-Q1w2E3-wal",
                                              "prefs.sqlite.new-ZZZZZZ-journal"};
  // Near misses of the pattern that the leftovers show, prefs.sqlite.new- and six characters with
  // an optional -journal or -wal: five characters, eight characters, another extension, a further
  // suffix and an unrelated file.
  const std::vector<std::string> kept = {"prefs.sqlite.new-short", "prefs.sqlite.new-toolong1", "prefs.sqlite.bak",
                                         "prefs.sqlite.new-Ab3xYz.txt", "notes.txt"};
  for (const std::string& name : leftovers) WriteFile(folder.Path() / name, "half-made");
  for (const std::string& name : kept) WriteFile(folder.Path() / name, "mine");
  // A store still being made by another process holds a lock on its file.
  WriteFile(folder.Path() / "prefs.sqlite.new-Busy01", "in the making");
  WriteFile(folder.Path() / "prefs.sqlite.new-Busy01-journal", "in the making");
  // flock belongs to the open file description, not to the process, so this descriptor blocks a
  // lock attempt through another open even inside the same test. It stays open until after the
  // checks, because closing it would release the lock.
  int busy = ::open((folder.Path() / "prefs.sqlite.new-Busy01").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);

  EXPECT_EQ(PreferenceStore::Open(folder.Path())->GetInt("Coins"), 7);
  std::set<std::string> expected(kept.begin(), kept.end());
  // The journal of the busy file has no lock of its own and is kept because the file it belongs to
  // is held.
  expected.insert({"prefs.sqlite", "prefs.sqlite.new-Busy01", "prefs.sqlite.new-Busy01-journal"});
  EXPECT_EQ(Listing(folder.Path()), expected) << "only unheld leftovers of a making should go";
  EXPECT_TRUE(ReadFile(folder.Store()) == store) << "the store itself was changed";
  ::close(busy);

  // Beside a store that is not there yet, the leftovers go before the new store is made.
  TempFolder fresh;
  WriteFile(fresh.Path() / "prefs.sqlite.new-Ab3xYz", "half-made");
  WriteFile(fresh.Path() / "prefs.sqlite.new-Ab3xYz-journal", "half-made");
  PreferenceStore::Open(fresh.Path())->SetInt("Coins", 1);
  // Neither the old leftovers nor anything from making the new store remains once the store has
  // closed.
  EXPECT_EQ(Listing(fresh.Path()), std::set<std::string>{"prefs.sqlite"});
}

// Writes the file refuses. SQLite reaches its files through a file system of its own choosing;
// this one passes everything to the real one, but while `refusal` is set it refuses every
// write as a read-only or full file system would, under a store that is already open.

class RefusingFileSystem {
 public:
  // Static because SQLite calls plain functions that get no pointer to this object. The value
  // applies to every file opened through this file system, and the destructor resets it for the
  // next test.
  static inline int refusal = SQLITE_OK;  // SQLITE_READONLY or SQLITE_FULL while refusing

  // Registers itself as the default, so a store that names no file system of its own picks it up
  // when it opens. Create it before the store and let it outlive the store, since open files keep
  // using its functions.
  RefusingFileSystem() : real_(sqlite3_vfs_find(nullptr)) {
    // Copies the real table first, so whatever is not replaced below, such as deleting files or
    // checking that they exist, goes straight to the real functions.
    vfs_ = *real_;
    vfs_.zName = "wr-refusing";
    // SQLite allocates this many bytes for each open file: our File and, behind it, the room that
    // the real file system asks for.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    // The way back for Open, which is static and receives only the vfs pointer.
    vfs_.pAppData = real_;
    vfs_.xOpen = &Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~RefusingFileSystem() {
    refusal = SQLITE_OK;
    sqlite3_vfs_unregister(&vfs_);
  }
  // SQLite keeps the address of vfs_ from registration on, so the object must not be copied or
  // moved.
  RefusingFileSystem(const RefusingFileSystem&) = delete;
  RefusingFileSystem& operator=(const RefusingFileSystem&) = delete;

 private:
  // Our file, with the real one's storage right behind it.
  struct File {
    // Must stay the first member: SQLite knows the file only as a sqlite3_file pointer, and Real
    // casts that pointer back to File.
    sqlite3_file base;
    sqlite3_file* real;
  };
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
    File* ours = reinterpret_cast<File*>(file);
    // One File further on is where the storage reserved through szOsFile for the real file begins.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    int rc = real->xOpen(real, name, ours->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Following the real
    // file here means Close is never forwarded to a file that has no methods.
    ours->base.pMethods = ours->real->pMethods ? &kMethods : nullptr;
    return rc;
  }
  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), p, n, at); }
  static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    // Answers before the real file is touched, so a refused write changes no byte on disk.
    return refusal != SQLITE_OK ? refusal : Real(f)->pMethods->xWrite(Real(f), p, n, at);
  }
  // Shortening a file changes it too, so it is refused like a write.
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return refusal != SQLITE_OK ? refusal : Real(f)->pMethods->xTruncate(Real(f), size);
  }
  static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
  static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
  static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
  static int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
  static int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
  static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
  static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
  static int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }
  // No memory-mapped reads: every page goes through Read.
  static int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    // Success with a null pointer tells SQLite that no mapping is available, and it falls back to
    // xRead.
    return SQLITE_OK;
  }
  static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

  // Filled by position in the order of sqlite3_io_methods. The leading 3 is the version of the
  // structure: 2 added the Shm functions and 3 added Fetch and Unfetch, so a lower number would
  // make SQLite ignore the entries at the end.
  static constexpr sqlite3_io_methods kMethods = {
      3,        &Close,        &Read,     &Write,    &Truncate,   &Sync,       &FileSize,   &Lock,  &Unlock,
      &CheckReservedLock,      &FileControl, &SectorSize, &DeviceCharacteristics, &ShmMap, &ShmLock,
      &ShmBarrier, &ShmUnmap,  &Fetch,    &Unfetch};

  sqlite3_vfs* real_;
  sqlite3_vfs vfs_{};
};

TEST(PreferenceStore, ARefusedWriteIsLoggedAndKeptForTheRunAndLosesNothingStored) {
  struct Case {
    const char* name;
    int refusal;
    const char* problem;  // SQLite's words for it
  };
  for (const Case& c : {Case{"read-only store", SQLITE_READONLY, "attempt to write a readonly database"},
                        Case{"full disk", SQLITE_FULL, "database or disk is full"}}) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // Has to exist before Open, because SQLite picks the file system when it opens the file.
    RefusingFileSystem files;
    {
      auto store = PreferenceStore::Open(folder.Path());
      store->SetInt("LevelsUnlocked", 3);
      store->SetFloat("Volume", 0.5f);
      rt::ScopedPlayerPrefs use(*store);

      // Set only now, so the store has opened normally and already holds 3 and 0.5 when writes
      // begin to fail.
      RefusingFileSystem::refusal = c.refusal;
      rt::LogCapture log;
      // Four refused changes but three lines are expected: the second write to LevelsUnlocked
      // stays silent because that key has been reported. The line break in "Coins\n" must appear
      // escaped, so that each report remains one line.
      PlayerPrefs::SetInt("LevelsUnlocked", 4);
      PlayerPrefs::SetInt("LevelsUnlocked", 5);
      PlayerPrefs::SetInt("Coins\n", 10);
      PlayerPrefs::DeleteKey("Volume");
      const std::string file = folder.Store().string();
      EXPECT_EQ(log.Lines("error"),
                (std::vector<std::string>{
                    "prefs: " + file + ": cannot write key \"LevelsUnlocked\" (" + c.problem + "); the change is kept for this run only",
                    "prefs: " + file + ": cannot write key \"Coins\\n\" (" + c.problem + "); the change is kept for this run only",
                    "prefs: " + file + ": cannot delete key \"Volume\" (" + c.problem + "); the change is kept for this run only"}))
          << "one line per key, naming the file, the key and the problem";
      EXPECT_EQ(PlayerPrefs::GetInt("LevelsUnlocked"), 5) << "the game reads what it wrote for the rest of the run";
      EXPECT_EQ(PlayerPrefs::GetInt("Coins\n"), 10);
      EXPECT_FALSE(PlayerPrefs::HasKey("Volume"));

      RefusingFileSystem::refusal = SQLITE_OK;
      // Memory already holds 10, so a store that skipped unchanged values would never bring this
      // key to the file. LevelsUnlocked is not written again, which is why the reopened store
      // still has 3.
      PlayerPrefs::SetInt("Coins\n", 10);  // the same value again: once the file takes it, it is stored
    }
    auto reopened = PreferenceStore::Open(folder.Path());
    EXPECT_EQ(reopened->GetInt("LevelsUnlocked"), 3) << "what was stored before the refusals is all there";
    EXPECT_EQ(reopened->GetFloat("Volume"), 0.5f);
    EXPECT_EQ(reopened->GetInt("Coins\n"), 10) << "a key written again after the refusals was stored";
  }
}

TEST(PreferenceStore, AKilledWriterLosesNoWriteThatHadReturned) {
  TempFolder folder;
  // The child reports each finished write through this pipe, so the parent knows exactly which
  // writes must survive.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  constexpr int kBurst = 100000;  // far more than are written before the kill

  // Forked before any store is open here, so the child has its own SQLite connection and none is
  // shared across the fork.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writes new keys of both kinds and overwrites one counter, and tells the parent about
    // each write once it has returned.
    ::close(report[0]);
    try {
      auto store = PreferenceStore::Open(folder.Path());
      for (int32_t i = 0; i < kBurst; ++i) {
        if (i % 2 == 0) {
          store->SetInt("Int" + std::to_string(i), i);
        } else {
          store->SetFloat("Float" + std::to_string(i), static_cast<float>(i) * 0.5f);
        }
        store->SetInt("Counter", i);
        // Sent only after both writes have returned, so a reported number promises its own key and
        // a Counter at least as high. _exit is used on every way out, because a normal exit would
        // run the parent's cleanup in the child, including the removal of the folder.
        if (::write(report[1], &i, sizeof i) != sizeof i) ::_exit(3);
      }
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }

  ::close(report[1]);
  // 300 reports are collected before the kill. Those still in the pipe are drained afterwards, as
  // their writes had returned too. The parent has closed its writing end, so the drain ends with
  // end of file once the child is dead.
  std::vector<int32_t> returned;
  int32_t i = 0;
  while (returned.size() < 300 && ::read(report[0], &i, sizeof i) == sizeof i) returned.push_back(i);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  while (::read(report[0], &i, sizeof i) == sizeof i) returned.push_back(i);
  ::close(report[0]);
  // An exit with 2 means that the store threw, 3 that a report could not be sent and 0 that the
  // burst ran out before the kill; in these cases the test would have proved nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the writer should have been killed in the middle of its burst, status " << status;
  ASSERT_GE(returned.size(), 300u);

  auto store = PreferenceStore::Open(folder.Path());
  for (int32_t n : returned) {
    // Mirrors the child's rule for even and odd numbers. The default -1 differs from every value
    // written, so a lost key cannot pass, and half of any number below 100000 is exact in a float.
    if (n % 2 == 0) {
      ASSERT_EQ(store->GetInt("Int" + std::to_string(n), -1), n) << "write " << n << " was lost";
    } else {
      ASSERT_EQ(store->GetFloat("Float" + std::to_string(n), -1), static_cast<float>(n) * 0.5f)
          << "write " << n << " was lost";
    }
  }
  // May be ahead of the last report if the child was killed between writing the counter and
  // reporting it.
  EXPECT_GE(store->GetInt("Counter"), returned.back());
  // Each report stands for one key, plus Counter and one key written but not reported: 300 reports
  // allow at most 302 keys.
  EXPECT_LE(store->KeyCount(), returned.size() + 2) << "at most one unreported write more";
}

TEST(PreferenceStore, DefaultFolderFollowsXdgDataHomeThenHome) {
  // Restores a variable when the test ends, including to unset if it was unset before. The value
  // is copied, because the pointer from getenv may not survive the setenv calls below.
  struct Env {
    const char* name;
    std::optional<std::string> saved;
    explicit Env(const char* n) : name(n) {
      if (const char* v = std::getenv(n)) saved = v;
    }
    ~Env() { saved ? ::setenv(name, saved->c_str(), 1) : ::unsetenv(name); }
  } xdg("XDG_DATA_HOME"), home("HOME");

  struct Case {
    const char* xdg;  // nullptr: unset
    const char* expected;
  };
  // Only an absolute XDG_DATA_HOME is used; the other three rows fall back to .local/share under
  // HOME. Either way wildrun is appended.
  const Case cases[] = {
      {"/data/me", "/data/me/wildrun"},
      {nullptr, "/home/me/.local/share/wildrun"},
      {"", "/home/me/.local/share/wildrun"},
      {"relative/data", "/home/me/.local/share/wildrun"},  // only absolute paths count
  };
  ::setenv("HOME", "/home/me", 1);
  for (const Case& c : cases) {
    c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PreferenceStore::DefaultFolder(), fs::path(c.expected))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(PlayerPrefs, ForwardsToTheInstalledStoreAndFallsBackToMemory) {
  // Nothing is installed at this point, so Current gives the store in memory. Its address is kept
  // to tell later that this very store is back.
  PreferenceStore& fallback = PlayerPrefs::Current();
  EXPECT_TRUE(fallback.File().empty()) << "with no store installed, nothing should touch a file";
  PlayerPrefs::SetInt("LevelsUnlocked", 3);

  TempFolder folder;
  {
    auto store = PreferenceStore::Open(folder.Path());
    {
      rt::ScopedPlayerPrefs use(*store);
      // The 3 written above went to the fallback and must not show through.
      EXPECT_FALSE(PlayerPrefs::HasKey("LevelsUnlocked")) << "the installed store starts empty";
      PlayerPrefs::SetInt("LevelsUnlocked", 4);
      PlayerPrefs::SetFloat("Volume", 0.25f);
      EXPECT_EQ(PlayerPrefs::GetInt("LevelsUnlocked"), 4);
      EXPECT_EQ(PlayerPrefs::GetFloat("Volume", 1.0f), 0.25f);
    }
    EXPECT_EQ(&PlayerPrefs::Current(), &fallback) << "the scope should put the fallback back";
    EXPECT_EQ(PlayerPrefs::GetInt("LevelsUnlocked"), 3);

    // Installed without a scope this time, so that only the end of the store itself can uninstall
    // it. DeleteKey must reach the file, as the reopened store shows.
    PlayerPrefs::Use(store.get());
    PlayerPrefs::DeleteKey("Volume");
  }
  EXPECT_EQ(&PlayerPrefs::Current(), &fallback) << "a destroyed store should uninstall itself";
  EXPECT_EQ(PreferenceStore::Open(folder.Path())->GetInt("LevelsUnlocked"), 4);
  EXPECT_FALSE(PreferenceStore::Open(folder.Path())->HasKey("Volume"));

  // Empties the fallback, which belongs to the whole process and would otherwise carry the key
  // into later tests.
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("LevelsUnlocked"));
}

}  // namespace

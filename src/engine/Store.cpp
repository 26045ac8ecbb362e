#include "engine/Store.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <utility>

namespace eng {

namespace {

constexpr const char* kLogPrefix = "profile store: ";
constexpr const char* kKeptInMemory = "changes are kept in memory only";
// Long enough for another store that is just closing, short enough not to stall a start.
constexpr int kBusyTimeoutMs = 250;

struct Column {
    const char* name;
    const char* type;
    bool primaryKey;
};
constexpr Column kColumns[] = {
    {"key", "TEXT", true},   {"type", "INTEGER", false}, {"ival", "INTEGER", false},
    {"fval", "REAL", false}, {"sval", "TEXT", false},
};
constexpr const char* kCreateTable =
    "CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, "
    "fval REAL, sval TEXT)";

int typeCode(Store::Type type) { return static_cast<int>(type); }

// Every store file starts with these 16 bytes; SQLite itself quietly rewrites some short
// files that lack them, which would lose whatever they held.
constexpr char kStoreHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                   'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// True when the file is empty (a store created but never written) or starts like one.
bool looksLikeStore(const std::string& path, off_t size) {
    if (size == 0) return true;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // unreadable: left to SQLite, which reports why
    char head[sizeof kStoreHeader];
    size_t got = 0;
    while (got < sizeof head) {
        ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return got == sizeof head && std::memcmp(head, kStoreHeader, sizeof head) == 0;
}

// Past the file-size limit the kernel sends SIGXFSZ, which by default ends the process
// without a word. Ignored, the write fails with EFBIG and the store goes on in memory.
void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A new or renamed directory entry is only durable once its directory is synced.
void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Creates dir and any missing parents; returns 0 or the errno of the step that failed.
int makeDirectories(const std::string& dir) {
    size_t pos = 0;
    while (true) {
        pos = dir.find('/', pos + 1);
        std::string prefix = dir.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) == 0) {
            syncDirectory(parentOf(prefix));
        } else {
            int err = errno;
            if (!isDirectory(prefix)) return err == EEXIST ? ENOTDIR : err;
        }
        if (pos == std::string::npos) return 0;
    }
}

enum class MoveResult { Moved, Exists, Failed };

// rename() would silently replace an existing file; link() refuses to, so it is the
// first choice. Where hard links are not supported, check first and rename.
MoveResult moveWithoutReplacing(const std::string& from, const std::string& to, int& err) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return MoveResult::Moved;
        err = errno;
        ::unlink(to.c_str());
        return MoveResult::Failed;
    }
    if (errno == EEXIST) return MoveResult::Exists;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return MoveResult::Exists;
    if (::rename(from.c_str(), to.c_str()) == 0) return MoveResult::Moved;
    err = errno;
    return MoveResult::Failed;
}

// SQLite reads '?', '#' and '%' in a URI's path as syntax.
std::string uriPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '?' || c == '#' || c == '%' || byte < 0x20) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", byte);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Moves the damaged file to "<path>.damaged-YYYYMMDD-HHMMSS[-N]" with its journal files,
// which belong to it: left behind, SQLite would delete or replay them into the new file.
bool moveAside(const std::string& path, std::string& aside, std::string& error) {
    const std::string base = path + ".damaged-" + timestamp();
    int err = 0;
    MoveResult result = MoveResult::Exists;
    for (int n = 1; n < 1000 && result == MoveResult::Exists; ++n) {
        aside = n == 1 ? base : base + "-" + std::to_string(n);
        result = moveWithoutReplacing(path, aside, err);
    }
    if (result != MoveResult::Moved) {
        error = result == MoveResult::Exists ? "no free name" : std::strerror(err);
        return false;
    }
    for (const char* suffix : {"-wal", "-journal"}) {
        const std::string from = path + suffix;
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_size == 0) {
            ::unlink(from.c_str());
            continue;
        }
        if (moveWithoutReplacing(from, aside + suffix, err) != MoveResult::Moved) {
            error = "cannot move " + from + (err ? std::string(": ") + std::strerror(err) : "");
            return false;
        }
    }
    // The shared-memory index holds nothing of its own; it is rebuilt from the log.
    ::unlink((path + "-shm").c_str());
    syncDirectory(parentOf(path));
    return true;
}

}  // namespace

struct Store::Impl {
    enum class Verdict { Ok, Damaged, Busy, ReadOnly, Unusable };
    struct Outcome {
        Verdict verdict;
        std::string reason;
    };

    std::string path;
    std::ostream* log = nullptr;
    sqlite3* db = nullptr;
    sqlite3_stmt* putStmt = nullptr;
    sqlite3_stmt* eraseStmt = nullptr;
    sqlite3_stmt* eraseAllStmt = nullptr;
    std::map<std::string, Entry, std::less<>> cache;
    bool loaded = false;
    bool writable = true;
    // Open Transaction scopes; the file's transaction is open while this is above 0.
    int transactionDepth = 0;
    uint64_t fileChanges = 0;
    std::function<void()> writeHook;

    ~Impl() { closeDb(); }

    // Each problem is one line, whatever SQLite's message or the path holds.
    void report(std::string line) const {
        if (!log) return;
        for (char& c : line)
            if (c == '\n' || c == '\r') c = ' ';
        *log << kLogPrefix << line << '\n' << std::flush;
    }

    void closeDb() {
        for (sqlite3_stmt** stmt : {&putStmt, &eraseStmt, &eraseAllStmt}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
        sqlite3_close(db);
        db = nullptr;
    }

    // Once a write fails the file no longer matches memory; writing later changes into it
    // would leave a mix the player never had, so the file keeps the last state it held.
    void stopWriting(const std::string& line) {
        if (writable) report(line);
        writable = false;
        closeDb();
    }

    Outcome failure(int rc) const {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        switch (rc & 0xff) {
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
                return {Verdict::Damaged, message};
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return {Verdict::Busy, message};
            case SQLITE_READONLY:
                return {Verdict::ReadOnly, message};
            default:
                return {Verdict::Unusable, message};
        }
    }

    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Runs a statement that returns one text row (a pragma); the row goes to out.
    int queryText(const char* sql, std::string& out) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                out = text ? reinterpret_cast<const char*>(text) : "";
                rc = SQLITE_OK;
            } else if (rc == SQLITE_DONE) {
                out.clear();
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(stmt);
        return rc;
    }

    // Compares the table with the expected layout; sets missing when there is none.
    Outcome checkLayout(bool& missing) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(store)", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return failure(rc);
        size_t columns = 0;
        bool matches = true;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            bool primaryKey = sqlite3_column_int(stmt, 5) != 0;
            if (columns >= std::size(kColumns) || !name || !type ||
                std::strcmp(name, kColumns[columns].name) != 0 ||
                sqlite3_stricmp(type, kColumns[columns].type) != 0 ||
                primaryKey != kColumns[columns].primaryKey)
                matches = false;
            ++columns;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return failure(rc);
        if (columns == 0) {
            std::string tables;
            rc = queryText("SELECT count(*) FROM sqlite_schema", tables);
            if (rc != SQLITE_OK) return failure(rc);
            if (tables != "0") return {Verdict::Damaged, "it holds no profile table"};
            missing = true;
            return {Verdict::Ok, {}};
        }
        if (!matches || columns != std::size(kColumns))
            return {Verdict::Damaged, "its profile table has an unexpected layout"};
        return {Verdict::Ok, {}};
    }

    // Rows that no version of the store could have written (unknown type, an integer
    // beyond 32 bits, a missing value) are left out rather than costing the whole profile.
    static bool readRow(sqlite3_stmt* stmt, Entry& entry) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) return false;
        entry.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) return false;
        switch (sqlite3_column_int64(stmt, 1)) {
            case 0: {
                if (sqlite3_column_type(stmt, 2) != SQLITE_INTEGER) return false;
                sqlite3_int64 value = sqlite3_column_int64(stmt, 2);
                if (value < std::numeric_limits<int32_t>::min() ||
                    value > std::numeric_limits<int32_t>::max())
                    return false;
                entry.type = Type::Int;
                entry.intValue = static_cast<int32_t>(value);
                return true;
            }
            case 1: {
                int column = sqlite3_column_type(stmt, 3);
                entry.type = Type::Float;
                // SQLite stores NaN as NULL.
                if (column == SQLITE_NULL) {
                    entry.floatValue = std::numeric_limits<float>::quiet_NaN();
                    return true;
                }
                if (column != SQLITE_FLOAT && column != SQLITE_INTEGER) return false;
                entry.floatValue = static_cast<float>(sqlite3_column_double(stmt, 3));
                return true;
            }
            case 2: {
                if (sqlite3_column_type(stmt, 4) != SQLITE_TEXT) return false;
                entry.type = Type::String;
                entry.stringValue.assign(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4)),
                    static_cast<size_t>(sqlite3_column_bytes(stmt, 4)));
                return true;
            }
            default:
                return false;
        }
    }

    Outcome load() {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, type, ival, fval, sval FROM store", -1, &stmt,
                                    nullptr);
        if (rc != SQLITE_OK) return failure(rc);
        int ignored = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Entry entry;
            if (readRow(stmt, entry)) {
                std::string key = entry.key;
                cache[std::move(key)] = std::move(entry);
            } else {
                ++ignored;
            }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            cache.clear();
            return failure(rc);
        }
        if (ignored > 0)
            report("ignored " + std::to_string(ignored) + " unreadable entr" +
                   (ignored == 1 ? "y" : "ies") + " in " + path);
        loaded = true;
        return {Verdict::Ok, {}};
    }

    // A file that can be read but not written (read-only directory or file) still gives
    // this run its values. Opened as immutable, since a read-only directory leaves no
    // room for the log and its index; changes still in a leftover log are not seen.
    void loadReadOnly() {
        const std::string uri = "file:" + uriPath(path) + "?immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK) {
            std::string integrity;
            bool missing = false;
            if (queryText("PRAGMA integrity_check", integrity) == SQLITE_OK && integrity == "ok" &&
                checkLayout(missing).verdict == Verdict::Ok && !missing)
                load();
        }
        closeDb();
    }

    Outcome check() {
        // One process owns the profile: a second one writing from its own copy in memory
        // would silently undo the first one's changes. In WAL mode this also keeps the
        // index in our memory, so no -shm file is needed.
        int rc = exec("PRAGMA locking_mode=EXCLUSIVE");
        if (rc != SQLITE_OK) return failure(rc);
        std::string integrity;
        rc = queryText("PRAGMA integrity_check", integrity);
        if (rc != SQLITE_OK) return failure(rc);
        if (integrity != "ok") return {Verdict::Damaged, "integrity check: " + integrity};
        bool missing = false;
        Outcome layout = checkLayout(missing);
        if (layout.verdict != Verdict::Ok) return layout;

        // WAL with synchronous=FULL: each commit appends to the log and syncs it once, so a
        // setter that returned survives a SIGKILL (true of every mode: the kernel holds the
        // write) and a power cut. DELETE mode syncs about three times per commit and needs
        // EXTRA (the directory synced after the journal is unlinked) for the same power-cut
        // safety. A torn tail of the log fails its checksums and is dropped on the next open.
        std::string mode;
        rc = queryText("PRAGMA journal_mode=WAL", mode);
        if (rc != SQLITE_OK) return failure(rc);
        rc = exec(mode == "wal" ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=EXTRA");
        if (rc != SQLITE_OK) return failure(rc);
        if (missing && (rc = exec(kCreateTable)) != SQLITE_OK) return failure(rc);

        if (Outcome read = load(); read.verdict != Verdict::Ok) return read;
        if (sqlite3_db_readonly(db, "main") == 1) return {Verdict::ReadOnly, "read-only"};

        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&putStmt,
             "INSERT OR REPLACE INTO store(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, "
             "?5)"},
            {&eraseStmt, "DELETE FROM store WHERE key = ?1"},
            {&eraseAllStmt, "DELETE FROM store"},
        };
        for (const auto& [stmt, sql] : statements)
            if ((rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)) !=
                SQLITE_OK)
                return failure(rc);
        return {Verdict::Ok, {}};
    }

    Outcome openFile() {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) return {Verdict::Damaged, "it is not a regular file"};
            if (!looksLikeStore(path, st.st_size))
                return {Verdict::Damaged, "it does not start like a profile store"};
        }
        int rc =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            Outcome outcome = failure(rc);
            closeDb();
            return outcome;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Until the file has passed its checks, closing must not write into it: a damaged
        // file is moved aside exactly as it was found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Outcome outcome = check();
        if (outcome.verdict == Verdict::Ok) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        } else {
            closeDb();
            if (outcome.verdict != Verdict::ReadOnly) {
                cache.clear();
                loaded = false;
            }
        }
        return outcome;
    }

    void open() {
        Outcome outcome = openFile();
        if (outcome.verdict == Verdict::Damaged) {
            std::string aside, error;
            if (!moveAside(path, aside, error)) {
                report(path + " is damaged (" + outcome.reason + ") and cannot be moved aside (" +
                       error + "); starting empty, " + kKeptInMemory);
                writable = false;
                return;
            }
            report(path + " is damaged (" + outcome.reason + "); moved it to " + aside +
                   " and started an empty profile");
            outcome = openFile();
        }
        if (outcome.verdict == Verdict::ReadOnly || outcome.verdict == Verdict::Unusable) {
            if (!loaded) loadReadOnly();
        }
        switch (outcome.verdict) {
            case Verdict::Ok:
                return;
            case Verdict::Busy:
                report(path + " is already in use; " + kKeptInMemory);
                break;
            case Verdict::ReadOnly:
                report(path + " cannot be written (" + outcome.reason + "); " + kKeptInMemory);
                break;
            case Verdict::Damaged:
            case Verdict::Unusable:
                report("cannot open " + path + " (" + outcome.reason + "); " + kKeptInMemory);
                break;
        }
        writable = false;
    }

    const Entry* find(std::string_view key, Type type) const {
        auto it = cache.find(key);
        return it != cache.end() && it->second.type == type ? &it->second : nullptr;
    }

    void writeFailed() {
        stopWriting("cannot save to " + path + " (" + sqlite3_errmsg(db) + "); " + kKeptInMemory +
                    " from now on");
    }

    // Runs a prepared write: its own transaction, or part of the open one. True when it
    // was written.
    bool commit(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) {
            writeFailed();
            return false;
        }
        if (transactionDepth == 0) ++fileChanges;
        if (writeHook) writeHook();
        return true;
    }

    // IMMEDIATE takes the write lock at once, so no change waits on it later. A failed
    // write inside closes the file, which rolls back everything since BEGIN.
    void beginTransaction() {
        if (transactionDepth++ > 0 || !db) return;
        if (exec("BEGIN IMMEDIATE") != SQLITE_OK) writeFailed();
    }

    void endTransaction() {
        if (transactionDepth == 0 || --transactionDepth > 0 || !db) return;
        if (exec("COMMIT") != SQLITE_OK)
            writeFailed();
        else
            ++fileChanges;
    }

    void put(std::string_view key, Entry entry) {
        auto it = cache.find(key);
        if (it != cache.end()) {
            const Entry& old = it->second;
            // Profile code rewrites unchanged values on every pause; skip those syncs.
            // Compared bitwise so that NaN and -0 are still written.
            bool same = old.type == entry.type && old.intValue == entry.intValue &&
                        std::memcmp(&old.floatValue, &entry.floatValue, sizeof(float)) == 0 &&
                        old.stringValue == entry.stringValue;
            if (same) return;
            entry.key = it->first;
            it->second = std::move(entry);
        } else {
            std::string owned(key);
            entry.key = owned;
            it = cache.emplace(std::move(owned), std::move(entry)).first;
        }
        if (!db) return;
        const Entry& e = it->second;
        sqlite3_bind_text(putStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(putStmt, 2, typeCode(e.type));
        switch (e.type) {
            case Type::Int:
                sqlite3_bind_int(putStmt, 3, e.intValue);
                break;
            case Type::Float:
                sqlite3_bind_double(putStmt, 4, e.floatValue);
                break;
            case Type::String:
                sqlite3_bind_text(putStmt, 5, e.stringValue.data(),
                                  static_cast<int>(e.stringValue.size()), SQLITE_STATIC);
                break;
        }
        commit(putStmt);
    }
};

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::~Store() = default;

std::unique_ptr<Store> Store::openInMemory() {
    return std::unique_ptr<Store>(new Store(std::make_unique<Impl>()));
}

std::unique_ptr<Store> Store::open(const std::string& dir, std::ostream& log) {
    ignoreFileSizeSignal();
    auto impl = std::make_unique<Impl>();
    impl->log = &log;
    std::string base = dir.empty() ? "." : dir;
    impl->path = base + (base.back() == '/' ? "" : "/") + kFileName;
    if (int err = makeDirectories(base); err != 0) {
        impl->report("cannot create " + base + " (" + std::strerror(err) + "); " + kKeptInMemory);
        impl->writable = false;
    } else {
        impl->open();
        // Opening may have made the file or moved a damaged one aside.
        ++impl->fileChanges;
    }
    return std::unique_ptr<Store>(new Store(std::move(impl)));
}

std::string Store::defaultDataDir(std::string_view folder) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The base directory rules ignore a relative XDG_DATA_HOME.
    if (xdg && xdg[0] == '/') {
        std::string base = xdg;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        return base + (base == "/" ? "" : "/") + std::string(folder);
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0]) {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = ".";
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home + (home == "/" ? "" : "/") + ".local/share/" + std::string(folder);
}

int32_t Store::getInt(std::string_view key, int32_t def) const {
    const Entry* e = impl_->find(key, Type::Int);
    return e ? e->intValue : def;
}

float Store::getFloat(std::string_view key, float def) const {
    const Entry* e = impl_->find(key, Type::Float);
    return e ? e->floatValue : def;
}

std::string Store::getString(std::string_view key, std::string_view def) const {
    const Entry* e = impl_->find(key, Type::String);
    return e ? e->stringValue : std::string(def);
}

std::optional<Store::Type> Store::typeOf(std::string_view key) const {
    auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return std::nullopt;
    return it->second.type;
}

void Store::setInt(std::string_view key, int32_t value) {
    Entry e;
    e.type = Type::Int;
    e.intValue = value;
    impl_->put(key, std::move(e));
}

void Store::setFloat(std::string_view key, float value) {
    Entry e;
    e.type = Type::Float;
    e.floatValue = value;
    impl_->put(key, std::move(e));
}

void Store::setString(std::string_view key, std::string_view value) {
    Entry e;
    e.type = Type::String;
    e.stringValue = std::string(value);
    impl_->put(key, std::move(e));
}

void Store::deleteKey(std::string_view key) {
    auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return;
    impl_->cache.erase(it);
    if (!impl_->db) return;
    sqlite3_bind_text(impl_->eraseStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    impl_->commit(impl_->eraseStmt);
}

void Store::deleteAll() {
    impl_->cache.clear();
    if (impl_->db) impl_->commit(impl_->eraseAllStmt);
}

std::vector<Store::Entry> Store::entries() const {
    std::vector<Entry> out;
    out.reserve(impl_->cache.size());
    for (const auto& [key, entry] : impl_->cache) out.push_back(entry);
    return out;
}

bool Store::writable() const { return impl_->writable; }

uint64_t Store::fileChanges() const { return impl_->fileChanges; }

Store::Transaction::Transaction(Store& store) : store_(store) { store_.impl_->beginTransaction(); }

Store::Transaction::~Transaction() { store_.impl_->endTransaction(); }

bool Store::inTransaction() const { return impl_->transactionDepth > 0; }

void Store::setWriteHook(std::function<void()> hook) { impl_->writeHook = std::move(hook); }

const std::string& Store::path() const { return impl_->path; }

}  // namespace eng

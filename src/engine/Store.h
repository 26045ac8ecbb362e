#pragma once
// Persistent key-value store: string keys to 32-bit ints, floats or strings, one SQLite
// file in the data directory. A setter commits before it returns, unless a Transaction
// is open: then the changes reach the file together when it ends. A file that is not a
// readable store is moved aside and the store starts empty; a store that cannot be
// written is reported once and the game goes on with the values kept in memory.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Store {
  public:
    enum class Type { Int, Float, String };
    struct Entry {
        std::string key;
        Type type;
        int32_t intValue = 0;
        float floatValue = 0;
        std::string stringValue;
    };

    // A store that lives only in memory (tests, the simulator's scratch runs).
    static std::unique_ptr<Store> openInMemory();
    // Opens (creating when absent) the file "profile.sqlite" in dir, creating dir too.
    // Problems are written to log as one line each; the store is always usable. log must
    // outlive the store, which reports a later failed write there. The file belongs to one
    // store at a time: a second open of it works in memory only.
    static std::unique_ptr<Store> open(const std::string& dir, std::ostream& log);
    // $XDG_DATA_HOME/<folder>, else ~/.local/share/<folder> (the app's dataFolder).
    static std::string defaultDataDir(std::string_view folder);
    static constexpr const char* kFileName = "profile.sqlite";

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // A key stored with another type reads as absent.
    int32_t getInt(std::string_view key, int32_t def = 0) const;
    float getFloat(std::string_view key, float def = 0) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    std::optional<Type> typeOf(std::string_view key) const;
    bool hasKey(std::string_view key) const { return typeOf(key).has_value(); }

    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();
    // Every setter already commits; kept for callers written against an explicit save.
    void save() {}

    // One logical save: the changes made while it is open are committed once, when the
    // outermost open transaction ends, so a process killed before that leaves none of them
    // in the file and one killed after leaves all. Reads see each change at once. An
    // inner transaction joins the outer one.
    class Transaction {
      public:
        explicit Transaction(Store& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

      private:
        Store& store_;
    };
    Transaction transaction() { return Transaction(*this); }
    bool inTransaction() const;

    // Called after each change is written to the file, committed or not yet: tests stop
    // a process there to see what a kill between two writes leaves.
    void setWriteHook(std::function<void()> hook);

    // Counts the times the files in the data folder changed: a commit, a damaged file
    // moved aside, the file made. A browser copies the folder to lasting storage when it
    // moves.
    uint64_t fileChanges() const;

    // Every key, sorted by key.
    std::vector<Entry> entries() const;
    // False once a write has failed (read-only directory, full disk).
    bool writable() const;
    const std::string& path() const;

  private:
    struct Impl;
    explicit Store(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng

// libFuzzer target: any bytes as the profile file (and, when the first byte is odd, split
// between the file and its write-ahead log), opened by the store. It must open, report in
// one line per problem, stay usable for reads and writes, and never crash.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/Store.h"

namespace {

// In memory where there is a tmpfs: the store syncs every commit, which on a disk would
// leave little time for anything else.
const std::string& Dir() {
    // Never freed: the clean-up at exit still needs it.
    static const std::string* dir = [] {
        struct stat st;
        std::string pattern =
            ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
        pattern += "/riverpop-fuzz-store-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Dir(), ec);
        });
        return new std::string(pattern);
    }();
    return *dir;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = Dir();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(entry.path(), ec);
    const std::string file = dir + "/" + eng::Store::kFileName;
    size_t dbSize = size;
    if (size >= 3 && (data[0] & 1)) {
        // Bytes 1 and 2 say where the file ends and the log begins.
        dbSize = std::min<size_t>(size - 3, (size_t{data[1]} << 8 | data[2]) * 16);
        Write(file, data + 3, dbSize);
        Write(file + "-wal", data + 3 + dbSize, size - 3 - dbSize);
    } else {
        Write(file, data, size);
    }

    std::ostringstream log;
    bool wasWritable = false;
    {
        auto store = eng::Store::open(dir, log);
        for (const eng::Store::Entry& e : store->entries()) {
            if (store->typeOf(e.key) != e.type) std::abort();
            if (e.type == eng::Store::Type::String && store->getString(e.key) != e.stringValue)
                std::abort();
        }
        {
            auto save = store->transaction();
            store->setInt("Lifes", 5);
            store->setString("DateOfExit", "2026-12-24T12:00:00+00:00");
        }
        if (store->getInt("Lifes") != 5) std::abort();
        wasWritable = store->writable();
    }
    // Whatever happened is said in whole lines, and the file opens cleanly afterwards.
    const std::string said = log.str();
    if (!said.empty() && said.back() != '\n') std::abort();
    std::ostringstream later;
    auto again = eng::Store::open(dir, later);
    if (wasWritable && (!later.str().empty() || again->getInt("Lifes") != 5)) std::abort();
    return 0;
}

#pragma once
// The program's frame loop, where the platform decides who calls whom. On the desktop
// runMainLoop calls frame() until it returns false, then atEnd(), and returns. A browser
// cannot be blocked: there the call returns at once and the page's frame callback calls
// frame() from then on, so everything frame() uses must be owned by the function itself.
#include <cstdint>
#include <functional>

namespace eng {

void runMainLoop(std::function<bool()> frame, std::function<void()> atEnd);

// False in a browser, where the page stays open: quitting would leave a still picture.
bool programCanQuit();

// Makes the latest writes to the data folder last. On the desktop each write is on disk
// when it returns; in a browser the folder lives in memory and is copied to the page's
// lasting storage (IndexedDB) when `changes` (a count of the writes so far: the store's
// commits, the journals) has moved since the last copy. Called once per frame with the
// caller's count of the changes already copied; a copy still running is followed by
// another when it ends.
void persistDataFolder(uint64_t changes, uint64_t& copiedChanges);

}  // namespace eng

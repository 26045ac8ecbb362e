#pragma once
// What the engine is told about Riverpop: its name in messages, the window title, the
// profile folder and the sorting layers every scene draws with.
#include "engine/EngineConfig.h"

namespace riverpop {

// The same object for the whole process; it never changes.
const eng::EngineConfig& AppConfig();

}  // namespace riverpop

#pragma once

#include <cstddef>
#include <functional>

namespace korvel::platform {

// Runs `work` on a new thread with a stack of `stackBytes` and waits for it. False when the thread could
// not be created (then `work` did not run).
bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace korvel::platform

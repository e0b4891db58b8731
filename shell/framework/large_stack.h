#pragma once

#include <cstddef>
#include <functional>

namespace tarvix::framework {

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it.
// False when such a thread cannot be started (then `work` has not run).
[[nodiscard]] bool run_on_thread_with_stack(std::size_t stack_bytes,
                                            const std::function<void()>& work);

}  // namespace tarvix::framework

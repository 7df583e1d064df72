// The program's entry: composes the window shell, builds and runs it.
#pragma once

namespace veskor::app {

// Returns only by ending the process with the event loop's exit code.
[[noreturn]] void run();

}  // namespace veskor::app

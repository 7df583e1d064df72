// Whose account a process or a window runs under, for the hand-off between
// copies: another account's process in the same desktop session can find
// and message our windows, and ours can find its.
#pragma once

#include <windows.h>

namespace veskor::platform {

// True only when the process is known to run as the user of this process
// (the same user SID in its token); false also when that cannot be read.
bool runs_as_this_user(DWORD process_id);

// The same for the process that owns `window`.
bool window_runs_as_this_user(HWND window);

}  // namespace veskor::platform

// Whether one component of a path names an ordinary file or folder on
// Windows, whatever system reads it: archives made anywhere are unpacked
// there.
#pragma once

#include <string_view>

namespace veskor {

// False for a component Windows reads as something else: a device (CON,
// PRN, AUX, NUL, COM0-9, LPT0-9 and their superscript-digit forms, CONIN$,
// CONOUT$, with or without an extension, in any case), a name it shortens
// (trailing dots or spaces, "." and ".." included), a stream or drive (any
// ':'), or what looks like a generated 8.3 alias ("PROGRA~1", "SETUP~2.EXE"),
// which may be another file's second name. Empty is not a name. Components
// are UTF-8.
bool is_plain_file_name(std::string_view component);

}  // namespace veskor

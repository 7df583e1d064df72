// A double as the shortest decimal text that reads back as the same number,
// written without an exponent ("0.00000015", "100000000000000000000"): what
// std::to_chars gives in fixed form without a precision, without the
// hundred-odd kilobytes of tables it brings into the statically linked
// program.
#pragma once

#include <string>

namespace veskor {

// Infinities and NaNs as to_chars writes them: "inf", "-inf", "nan", "-nan".
std::string shortest_fixed(double value);

}  // namespace veskor

// Domain to ASCII, as the WHATWG URL Standard asks of the host parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor {

// UTS #46 ToASCII with CheckHyphens=false, CheckBidi=true, CheckJoiners=true,
// UseSTD3ASCIIRules=false, Transitional_Processing=false and
// VerifyDnsLength=false: the host parser's call, which is never strict.
// Nothing when the name is refused (or the result would be empty).
//
// Mapping, normalisation and the per-label checks that need Unicode tables
// come from the operating system's IDNA library; everything that needs no
// table is decided here, so both platforms treat ASCII names alike.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace veskor

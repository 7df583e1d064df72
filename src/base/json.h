// The JSON types of the program: ordered where key order is part of a reply.
#pragma once

#include <nlohmann/json.hpp>

namespace veskor {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

}  // namespace veskor

// What the local origin answers when the engine asks the shell for one of
// its addresses: a packaged file with the application's content security
// policy, or a refusal. Engines that let the shell answer requests on an
// ordinary scheme (not one of its own) need every decision here, since the
// same host is otherwise looked up on the network.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webshell/app_config.h"

namespace veskor::webshell {

struct PackagedResponse {
  int status = 200;
  std::string reason;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  std::span<const std::uint8_t> body;                        // the packaged bytes; lives as long as the program
};

// The answer for a request to `uri`, or nothing when the address is not the
// local origin's (the engine then goes on as it would without the shell).
// Every address of the local origin is answered: a file for an exact path
// of a packaged page, 404 for any other path, 405 for a method other than
// GET or HEAD.
std::optional<PackagedResponse> answer_packaged_request(const AppConfig& config, std::string_view uri,
                                                        std::string_view method);

// "Name: value" lines joined by CRLF, as engines take a header block.
std::string header_block(const PackagedResponse& response);

}  // namespace veskor::webshell

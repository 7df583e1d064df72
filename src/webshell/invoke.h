// A call that page script sent through the script bridge.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "base/json.h"

namespace veskor::webshell {

class AppHandle;

// A JSON result, or an error sent to the page as a JSON string.
using InvokeResult = std::expected<OrderedJson, std::string>;
using Responder = std::function<void(InvokeResult)>;

// Who sent a bridge call: the window's label and the address of the document
// that actually sent it (a frame is not its parent).
struct Caller {
  std::string window_label;
  std::string url;
  bool packaged_page = false;  // served by the shell from its local origin
};

// NOLINTNEXTLINE(bugprone-exception-escape): only the JSON value's destructor may throw (bad_alloc)
struct Invoke {
  std::string command;
  Json args;
  Caller caller;
  Responder respond;  // call exactly once, from any thread
};

// Takes a call (true) or declines it, in which case the shell answers itself.
using CommandHandler = std::function<bool(const AppHandle&, Invoke&)>;

// The shell's own answer to a call the permission check refused or no handler took.
std::string refused_command_error(std::string_view command);
std::string unknown_command_error(std::string_view command);

}  // namespace veskor::webshell

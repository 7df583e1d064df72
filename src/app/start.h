// Composing and running the program over the system services it is given:
// the real ones in `run`, fakes and the headless backend in tests.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/native_path.h"
#include "identity/key_storage.h"
#include "shell/single_instance_transport.h"
#include "webshell/backend.h"

namespace veskor::webshell {
class AppHandle;
}

namespace veskor::shell {
class AppContext;
}

namespace veskor::app {

struct SystemServices {
  std::function<std::expected<std::unique_ptr<webshell::Backend>, std::string>()> make_backend;
  std::shared_ptr<identity::KeyStorage> key_storage;
  std::unique_ptr<shell::SingleInstanceTransport> single_instance;
  std::optional<NativePath> window_state_file;
  std::vector<std::string> args;  // the program's own command line, its path first
  std::function<std::optional<std::string>(std::string_view)> environment;
  // Ends the process at once (a second copy, or the main window gone when
  // the loop can no longer take the exit request).
  std::function<void(int)> end_process;
  // Runs the update schedule on a thread of its own; false when the thread
  // cannot be started.
  std::function<bool(const webshell::AppHandle&)> start_update_worker;
};

// How a run ended: the exit status and, for a failed start, the one line the
// program writes to the standard error stream.
struct RunOutcome {
  int status = 0;
  std::string message;
};

RunOutcome start(const shell::AppContext& context, SystemServices services);

}  // namespace veskor::app

#include "identity/commands.h"

#include <utility>

#include "identity/device_key_store.h"
#include "identity/device_sign.h"
#include "identity/shell_info.h"
#include "webshell/app_handle.h"

namespace veskor::identity {
namespace {

using Command = webshell::InvokeResult (*)(const webshell::AppHandle&, const webshell::Invoke&, DeviceKeyStore&,
                                           const EnvironmentLookup&);

Command find_command(std::string_view name) {
  if (name == "device_sign") return &device_sign;
  if (name == "shell_info") return &shell_info;
  return nullptr;
}

}  // namespace

webshell::CommandHandler make_command_handler(std::shared_ptr<KeyStorage> key_storage, EnvironmentLookup environment) {
  // Every call goes through this one store, so first uses at the same moment
  // make one key between them.
  auto key_store = std::make_shared<DeviceKeyStore>(*key_storage);
  return [key_storage = std::move(key_storage), key_store = std::move(key_store), environment = std::move(environment)](
             const webshell::AppHandle& app, webshell::Invoke& invoke) {
    Command command = find_command(invoke.command);
    if (!command) return false;
    // The task blocks on the main thread (the calling webview's address) and
    // on the key storage, so it never runs on the main thread itself.
    // The task holds the key storage too: the store only borrows it.
    app.spawn([task_app = webshell::AppHandle(app), call = std::move(invoke), command, key_storage, key_store,
               environment]() mutable {
      webshell::InvokeResult reply = [&, app = std::move(task_app)] {
        return command(app, call, *key_store, environment);
      }();
      // The reply is the call's last act: nothing of it, not even the
      // application handle, outlives it.
      call.respond(std::move(reply));
    });
    return true;
  };
}

}  // namespace veskor::identity

// The stand-in runtime's exports: the one the loader calls, as the real
// runtime DLL has it, and the test's controls (record, drive, probing).
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "driver.h"
#include "objects.h"
#include "platform/windows/base/wide_text.h"
#include "profile.h"

namespace veskor::webview2::standin {

namespace {

// Finds the DLL by the address of this very function, since a null module name would give the
// program's executable. The reference count is left alone, so there is nothing to free.
HMODULE this_module() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&this_module), &module);
  return module;
}

// The runtime lives in <version>\EBWebView\<arch>\: its folder names its version.
std::string own_version() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(this_module(), path, MAX_PATH);
  std::wstring text(path, length);
  for (int up = 0; up < 3; ++up) text = text.substr(0, text.find_last_of(L'\\'));
  return narrow(text.substr(text.find_last_of(L'\\') + 1).c_str());
}

// From the WM_APP range, which Windows leaves to programs for their own messages.
constexpr UINT run_step_message = WM_APP + 1;

LRESULT CALLBACK message_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == run_step_message) {
    // Takes back the ownership that post() gave up, so the step is deleted after it has run.
    std::unique_ptr<std::function<void()>> step(reinterpret_cast<std::function<void()>*>(lparam));
    (*step)();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND message_window() {
  State& s = state();
  // Made once, on the first call. Windows delivers a window's messages to the thread that created
  // it, so that call decides where the posted steps run.
  if (!s.message_window) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = message_window_procedure;
    window_class.hInstance = this_module();
    window_class.lpszClassName = L"VeskorWebView2StandinSteps";
    RegisterClassW(&window_class);
    s.message_window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       this_module(), nullptr);
  }
  return s.message_window;
}

std::optional<std::wstring> environment_value(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  // A length of MAX_PATH or more is the size that would be needed, not text that was written. Such
  // a value counts as unset, as does an empty one.
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return std::wstring(value, length);
}

// The test's channels, named by the environment of the process that creates an environment.
void open_channels() {
  State& s = state();
  message_window();  // made on the host's thread, where the steps must run
  {
    auto file = environment_value(L"VESKOR_WEBVIEW2_STANDIN_RECORD");
    // The inbox thread records too, so the file name changes under the lock.
    std::lock_guard lock(s.record_lock);
    // An unset variable clears the name, and lines are then kept in memory only.
    s.record_file = file ? narrow(file->c_str()) : std::string();
  }
  // A runtime that fails as the test says: "environment" (its creation
  // handler gets an error) or "controller" (every view is refused).
  if (auto fail = environment_value(L"VESKOR_WEBVIEW2_STANDIN_FAIL")) {
    // Without the variable the results stay as they are, so those given through
    // standin_set_results survive.
    if (*fail == L"environment") s.completion_result = E_FAIL;
    if (*fail == L"controller") s.controller_result = E_FAIL;
  }
  // "at-once": the environment handler runs inside the creation export.
  s.complete_at_once = environment_value(L"VESKOR_WEBVIEW2_STANDIN_COMPLETION") == L"at-once";
  auto inbox = environment_value(L"VESKOR_WEBVIEW2_STANDIN_INBOX");
  // Each watch starts a thread that goes on running. A second environment with the same inbox must
  // not start another one that takes files from the same folder.
  if (inbox && *inbox != s.inbox) {
    s.inbox = *inbox;
    watch_inbox(*inbox);
  }
}

// What the host's options object says, read as the runtime reads it.
nlohmann::json additional_browser_arguments(IUnknown* options) {
  // No options give null, while unreadable ones give a text in brackets, so the record tells the
  // cases apart.
  if (!options) return nullptr;
  ComPtr<ICoreWebView2EnvironmentOptions> readable;
  if (FAILED(options->QueryInterface(ICoreWebView2EnvironmentOptions::iid, reinterpret_cast<void**>(readable.put())))) {
    return "(no ICoreWebView2EnvironmentOptions)";
  }
  CoTaskMemString value;
  if (FAILED(readable->get_AdditionalBrowserArguments(value.put()))) return "(getter failed)";
  return narrow(value.get());
}

// Outlives the call that fills it, so a pointer into it can cross the DLL's border.
std::string& answer_buffer() {
  static std::string buffer;
  return buffer;
}

// The returned pointer is good until the next answer replaces the buffer; a caller copies the text
// before it calls again.
const char* answer(std::string text) {
  answer_buffer() = std::move(text);
  return answer_buffer().c_str();
}

}  // namespace

// Built on first use, so it is ready no matter which export is called first.
State& state() {
  static State instance;
  return instance;
}

void record(nlohmann::json line) {
  State& s = state();
  // Without indentation the dump is a single line, as the record needs. Bytes that are not UTF-8
  // are replaced, where the default would throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::lock_guard lock(s.record_lock);
  s.record.push_back(text);
  if (!s.record_file.empty()) {
    // Opened and closed for each line, so another process can read a line as soon as it is
    // recorded.
    std::ofstream out(std::filesystem::path(widen(s.record_file)), std::ios::app | std::ios::binary);
    out << text << '\n';
  }
}

void post(std::function<void()> step) {
  auto owned = std::make_unique<std::function<void()>>(std::move(step));
  // The message owns the step once it is posted. If posting fails, `owned` still has it and
  // deletes it without running it.
  if (PostMessageW(message_window(), run_step_message, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

// A null text becomes an empty one, so callers can pass optional strings straight on.
std::string narrow(const wchar_t* text) { return text ? from_wide(text) : std::string(); }
std::wstring widen(std::string_view text) { return to_wide(text); }
LPWSTR co_task_copy(std::string_view text) { return co_task_mem_copy(to_wide(text)); }

}  // namespace veskor::webview2::standin

using namespace veskor::webview2;
using namespace veskor::webview2::standin;

extern "C" {

// Records what the loader passed, finds the profile, and gives the handler an environment or an
// error. S_OK means only that the handler will be told; a profile that cannot be used is reported
// through the handler, not by the return value.
__declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(bool unknown_always_true, std::int32_t runtime_type,
                                                LPCWSTR user_data_folder, IUnknown* options,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  State& s = state();
  // First, because it sets the record file and the results that the rest of the call uses.
  open_channels();
  nlohmann::json line = {
      {"event", "createEnvironment"},
      {"firstArgument", unknown_always_true},
      {"runtimeType", runtime_type},
      {"userDataFolder", user_data_folder ? nlohmann::json(narrow(user_data_folder)) : nlohmann::json(nullptr)},
      {"options", options != nullptr},
      {"additionalBrowserArguments", additional_browser_arguments(options)},
      {"result", static_cast<std::uint32_t>(s.creation_result)}};
  // Ends before the profile is opened. A forced failure wins over a missing handler.
  if (FAILED(s.creation_result) || !handler) {
    record(line);
    return FAILED(s.creation_result) ? s.creation_result : E_POINTER;
  }
  // The profile, and what the site left in it, as the environment finds them.
  std::wstring folder = user_data_folder && *user_data_folder ? user_data_folder : default_user_data_folder();
  auto profile = use_profile(folder);
  line["profileFolder"] = narrow(folder.c_str());
  line["cookies"] = profile ? (*profile)->cookies() : nlohmann::json(nullptr);
  if (!profile) line["profileResult"] = static_cast<std::uint32_t>(profile.error());
  record(line);
  // The step may run after this call has returned, so it needs its own reference to the handler.
  auto keep = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
  // A profile error wins over the result set by the test. The value is copied into the step, so a
  // later standin_set_results does not change this completion.
  HRESULT completion = profile ? s.completion_result : profile.error();
  auto complete = [keep, completion, used = profile.value_or(nullptr)] {
    if (FAILED(completion)) {
      keep->Invoke(completion, nullptr);
      return;
    }
    // Released when the step ends; a handler that wants to keep the environment takes its own
    // reference.
    auto environment = make<Environment>(own_version(), used);
    keep->Invoke(S_OK, environment.get());
  };
  if (s.complete_at_once) {
    complete();
  } else {
    post(complete);
  }
  return S_OK;
}

// The state of the test lives here: the DLL stays loaded.
__declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return S_FALSE; }

// Runs the host's handlers on the caller's thread before it returns, unlike the inbox, which posts
// its events to the message window. Text that does not parse gives an error answer, as parsing is
// told not to throw.
__declspec(dllexport) const char* standin_drive(const char* event) {
  nlohmann::json parsed = nlohmann::json::parse(event, nullptr, false);
  if (parsed.is_discarded()) return answer(R"({"error":"the event is no JSON"})");
  return answer(drive(parsed).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The record so far: one JSON object per line.
__declspec(dllexport) const char* standin_record() {
  State& s = state();
  std::string all;
  std::lock_guard lock(s.record_lock);
  for (const auto& line : s.record) all += line + "\n";
  return answer(all);
}

// Empties the lines in memory; a record file keeps what was written to it.
__declspec(dllexport) void standin_clear_record() {
  State& s = state();
  std::lock_guard lock(s.record_lock);
  s.record.clear();
}

// `creation` is what the creation export itself returns, `completion` what its handler is given.
__declspec(dllexport) void standin_set_results(HRESULT creation, HRESULT completion) {
  state().creation_result = creation;
  state().completion_result = completion;
}

__declspec(dllexport) void standin_set_probing(int probing) { state().probing = probing != 0; }

__declspec(dllexport) const char* standin_last_call() { return answer(state().last_call); }

// A fresh object for the slot-order checks, held once by the caller.
__declspec(dllexport) IUnknown* standin_probe_object(const char* kind) {
  std::string_view name = kind;
  // Passes the single reference from the class pointer to an interface pointer without counting it
  // twice.
  auto environment = ComPtr<ICoreWebView2Environment>::adopt(make<Environment>("0.0.0.0").detach());
  if (name == "environment") return environment.detach();
  // Id 0 marks an object made for probing: views made by the environment are numbered from 1.
  if (name == "controller") return make<Controller>(nullptr, make<WebView>(0, environment)).detach();
  if (name == "webview") return make<WebView>(0, environment).detach();
  if (name == "settings") return make<Settings>(0).detach();
  if (name == "navigationStartingArgs") return make<NavigationStartingArgs>().detach();
  if (name == "contentLoadingArgs") return make<ContentLoadingArgs>().detach();
  if (name == "newWindowRequestedArgs") return make<NewWindowRequestedArgs>().detach();
  if (name == "deferral") return make<Deferral>(nullptr).detach();
  if (name == "webMessageReceivedArgs") return make<WebMessageReceivedArgs>().detach();
  if (name == "webResourceRequestedArgs") return make<WebResourceRequestedArgs>().detach();
  if (name == "request") return make<Request>().detach();
  if (name == "response") return make<Response>().detach();
  if (name == "requestHeaders") return make<RequestHeaders>().detach();
  if (name == "responseHeaders") return make<ResponseHeaders>().detach();
  if (name == "frame") return make<Frame>("probe").detach();
  if (name == "frameCreatedArgs") return make<FrameCreatedArgs>().detach();
  return nullptr;
}

}  // extern "C"

// The stand-in runtime's one state per process: what the host did (the
// record), what the test asked for, and the webviews made so far. A test
// stand-in has no other place to keep it: the host reaches it only through
// the DLL's exports and the objects they hand out.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::webview2::standin {

class WebView;
class Profile;

struct State {
  std::mutex record_lock;
  std::vector<std::string> record;  // one JSON object per line
  std::string record_file;          // also appended to, when the test named one
  std::wstring inbox;               // watched already, when the test named one

  // Slot-order checks: every method records its name, then returns at once
  // without touching its arguments.
  bool probing = false;
  std::string last_call;

  HRESULT creation_result = S_OK;    // the export's own answer
  HRESULT completion_result = S_OK;  // what the environment handler is given
  HRESULT controller_result = S_OK;  // what each controller handler is given
  // The environment handler runs inside the export, before it returns: a
  // runtime may complete at once.
  bool complete_at_once = false;

  // The profiles environments use, by folder (lower case); each is closed
  // once no environment uses it.
  std::map<std::wstring, std::weak_ptr<Profile>> profiles;

  std::vector<WebView*> webviews;  // owned by their controllers; in creation order
  // Views the test holds back (VESKOR_WEBVIEW2_STANDIN_HOLD=controller) until
  // it completes them: each completes the creation it was made by.
  std::vector<std::function<void()>> held_controllers;
  UINT64 next_navigation = 1;
  HWND message_window = nullptr;
  int next_token = 1;
  int next_script = 1;
};

State& state();

// Writes one line of the record.
void record(nlohmann::json line);

// Runs a step on the thread that created the environment, from its message
// loop, as the engine's completions arrive.
void post(std::function<void()> step);

// Starts taking events from the inbox folder (inbox.cpp).
void watch_inbox(const std::wstring& folder);

// Every method starts here. True in probing mode: the caller returns at once.
inline bool probe_only(const char* method) {
  State& s = state();
  s.last_call = method;
  return s.probing;
}
inline constexpr HRESULT probed = E_NOTIMPL;

std::string narrow(const wchar_t* text);
std::wstring widen(std::string_view text);
LPWSTR co_task_copy(std::string_view text);

// Hands a string to the caller, who frees it with CoTaskMemFree.
inline HRESULT out_string(LPWSTR* out, std::string_view text) {
  if (!out) return E_POINTER;
  *out = co_task_copy(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace veskor::webview2::standin

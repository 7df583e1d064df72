// The stand-in runtime DLL of tests/webview2_standin, loaded into the test
// process, with its test controls.
#pragma once

#include <windows.h>

#include <string>

#include "platform/windows/base/wide_text.h"

namespace veskor::webview2::testing {

// Build-tree folders laid out as installed runtimes: <version>\EBWebView\x64\EmbeddedBrowserWebView.dll.
inline std::wstring windows_path(std::string path) {
  // Works on its own copy of the path: "C:/build/runtime" becomes "C:\build\runtime".
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return to_wide(path);
}
inline std::wstring standin_version_folder() { return windows_path(VESKOR_WEBVIEW2_STANDIN_FOLDER); }
inline std::wstring no_export_version_folder() { return windows_path(VESKOR_WEBVIEW2_NO_EXPORT_FOLDER); }
inline std::wstring dll_below(const std::wstring& version_folder) {
  return version_folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

class StandinRuntime {
 public:
  // A failed load leaves module_ null instead of throwing, so loaded() has to be checked before
  // the controls below are used.
  StandinRuntime() : module_(LoadLibraryW(dll_below(standin_version_folder()).c_str())) {}
  ~StandinRuntime() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would free the same module reference a second time.
  StandinRuntime(const StandinRuntime&) = delete;
  StandinRuntime& operator=(const StandinRuntime&) = delete;

  bool loaded() const { return module_ != nullptr; }
  // The text the DLL returns is copied into a string here, so the caller holds no pointer into the
  // module.
  std::string drive(const std::string& event) const {
    return call<const char*(const char*)>("standin_drive")(event.c_str());
  }
  std::string record() const { return call<const char*()>("standin_record")(); }
  void clear_record() const { call<void()>("standin_clear_record")(); }
  void set_results(HRESULT creation, HRESULT completion) const {
    call<void(HRESULT, HRESULT)>("standin_set_results")(creation, completion);
  }
  void set_probing(bool probing) const { call<void(int)>("standin_set_probing")(probing ? 1 : 0); }
  std::string last_call() const { return call<const char*()>("standin_last_call")(); }
  IUnknown* probe_object(const char* kind) const { return call<IUnknown*(const char*)>("standin_probe_object")(kind); }

 private:
  // Signature is a plain function type, such as `const char*()`, and the result is a pointer to
  // it. Nothing compares it with the export, so each caller must spell the DLL's parameters and
  // return type exactly. The step through void* keeps compilers from warning about a cast between
  // unlike function types.
  template <class Signature>
  Signature* call(const char* name) const {
    return reinterpret_cast<Signature*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  HMODULE module_;
};

}  // namespace veskor::webview2::testing

/*
 * Builds the COM object that carries settings into environment creation: make_environment_options
 * constructs it with a reference count of one and lets a ComPtr adopt that reference, and the
 * object deletes itself when Release brings the count to zero. Strings are kept as std::wstring;
 * setters copy into them, and getters hand out fresh CoTaskMem copies through copy_out.
 */
#include <atomic>

#include "platform/windows/webview2/environment_options.h"

namespace veskor::webview2 {

namespace {

// An empty value still allocates room for its terminator, so a null result can only mean that the
// allocation failed.
HRESULT copy_out(LPWSTR* out, const std::wstring& value) {
  if (!out) return E_POINTER;
  // The runtime frees what a getter gives with CoTaskMemFree.
  *out = co_task_mem_copy(value);
  return *out ? S_OK : E_OUTOFMEMORY;
}

class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions {
 public:
  explicit EnvironmentOptions(std::wstring arguments) : arguments_(std::move(arguments)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID requested, void** object) override {
    if (!object) return E_POINTER;
    if (!is_in_chain<ICoreWebView2EnvironmentOptions>(requested)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is returned from a local, because the members are gone once delete this has run.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(value, arguments_);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // Assigning a null pointer to a std::wstring is undefined, so null is stored as the empty
    // string.
    arguments_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(value, language_); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(value, target_version_);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = single_sign_on_ ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    // Any nonzero BOOL counts as true: 5 is stored as true and read back as TRUE, which is 1.
    single_sign_on_ = allow != FALSE;
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
  std::wstring arguments_;
  std::wstring language_;
  std::wstring target_version_ = target_compatible_browser_version;
  bool single_sign_on_ = false;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(std::wstring additional_browser_arguments) {
  return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(
      new EnvironmentOptions(std::move(additional_browser_arguments)));
}

}  // namespace veskor::webview2

// Completion and event handlers from functions: the engine holds a COM
// object with a reference count and calls its Invoke; this makes one whose
// Invoke calls the given function. Nothing thrown leaves Invoke.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

#include "platform/windows/webview2/abi.h"
#include "platform/windows/webview2/com_ptr.h"

namespace veskor::webview2 {

namespace handler_detail {

template <class Interface, class InvokeSignature>
class FunctionHandler;

template <class Interface, class... Args>
class FunctionHandler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final : public Interface {
 public:
  explicit FunctionHandler(std::function<HRESULT(Args...)> function) : function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID requested, void** object) override {
    if (!object) return E_POINTER;
    if (!is_in_chain<Interface>(requested)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return function_(args...);
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 private:
  std::atomic<ULONG> references_{1};
  std::function<HRESULT(Args...)> function_;
};

}  // namespace handler_detail

// A new handler object, held once by the returned pointer.
template <class Interface, class Function>
ComPtr<Interface> make_handler(Function function) {
  using Handler = handler_detail::FunctionHandler<Interface, decltype(&Interface::Invoke)>;
  return ComPtr<Interface>::adopt(new Handler(std::move(function)));
}

}  // namespace veskor::webview2

// Owners for what COM hands out: one reference to an interface, and a string
// the callee allocated with CoTaskMemAlloc.
#pragma once

#include <windows.h>
// The headers below need the types windows.h declares.
#include <objbase.h>
#include <unknwn.h>

#include <string>
#include <utility>

namespace veskor::webview2 {

template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds (an out parameter's).
  static ComPtr adopt(Interface* pointer) {
    ComPtr owner;
    owner.pointer_ = pointer;
    return owner;
  }
  // Adds a reference of its own.
  static ComPtr share(Interface* pointer) {
    if (pointer) pointer->AddRef();
    return adopt(pointer);
  }
  ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
    if (pointer_) pointer_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (Interface* old = std::exchange(pointer_, nullptr)) old->Release();
  }
  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // For an out parameter: drops what is held, then lets the callee fill it.
  Interface** put() {
    reset();
    return &pointer_;
  }
  // Hands the reference to the caller, e.g. to return it through an out parameter.
  Interface* detach() { return std::exchange(pointer_, nullptr); }

  // The same object as another interface; empty when it has none (an older
  // runtime answers E_NOINTERFACE for newer versions).
  template <class Other>
  ComPtr<Other> query() const {
    ComPtr<Other> other;
    if (pointer_) pointer_->QueryInterface(Other::iid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  Interface* pointer_ = nullptr;
};

// A string an engine getter allocated; freed with CoTaskMemFree.
class CoTaskMemString {
 public:
  CoTaskMemString() = default;
  CoTaskMemString(const CoTaskMemString&) = delete;
  CoTaskMemString& operator=(const CoTaskMemString&) = delete;
  ~CoTaskMemString() { CoTaskMemFree(text_); }

  LPWSTR* put() {
    CoTaskMemFree(std::exchange(text_, nullptr));
    return &text_;
  }
  const wchar_t* get() const { return text_; }
  std::wstring value() const { return text_ ? std::wstring(text_) : std::wstring(); }

 private:
  LPWSTR text_ = nullptr;
};

// A copy of text in CoTaskMemAlloc memory, for a getter the host answers.
inline LPWSTR co_task_mem_copy(std::wstring_view text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!copy) return nullptr;
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = L'\0';
  return copy;
}

}  // namespace veskor::webview2

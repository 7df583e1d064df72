// COM on the calling thread for a scope: apartment-threaded, as the engine's
// windows and the shell's execute want it. A thread that is in another
// apartment already stays there, and the scope then leaves COM alone.
#pragma once

#include <objbase.h>

#include <utility>

namespace veskor::platform {

class ComApartment {
 public:
  ComApartment()
      : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  // Ends on the thread that began it.
  ~ComApartment() {
    if (initialized_) CoUninitialize();
  }
  ComApartment(ComApartment&& other) noexcept : initialized_(std::exchange(other.initialized_, false)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ComApartment& operator=(ComApartment&&) = delete;

 private:
  bool initialized_;
};

}  // namespace veskor::platform

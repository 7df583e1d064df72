/*
 * Compares the user SIDs in access tokens to tell whether a process runs under the same account as
 * this one. A window is first traced to its process id, then both tokens are read. A step that
 * fails counts as a no.
 */
#include "platform/windows/process_user.h"

#include <memory>
#include <optional>
#include <vector>

namespace veskor::platform {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle) CloseHandle(handle);
  }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The TOKEN_USER of a process's token, in a buffer that keeps its SID alive.
std::optional<std::vector<BYTE>> token_user(HANDLE process) {
  HANDLE raw_token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw_token)) return std::nullopt;
  UniqueHandle token(raw_token);
  DWORD size = 0;
  // This call is expected to fail for want of a buffer; it is made for the size it leaves, so only
  // `size` is checked.
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return std::nullopt;
  return buffer;
}

// The pointer leads into `user` itself, so the buffer must outlive its use.
PSID sid_of(std::vector<BYTE>& user) { return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }

}  // namespace

bool runs_as_this_user(DWORD process_id) {
  if (process_id == 0) return false;
  if (process_id == GetCurrentProcessId()) return true;
  // This limited right is enough to open the token for a query, and is granted for some processes
  // that refuse full query access.
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process) return false;
  auto theirs = token_user(process.get());
  auto ours = token_user(GetCurrentProcess());
  return theirs && ours && EqualSid(sid_of(*theirs), sid_of(*ours));
}

bool window_runs_as_this_user(HWND window) {
  if (!window) return false;
  // Stays 0 if the window is already gone, which runs_as_this_user answers with false.
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  return runs_as_this_user(process_id);
}

}  // namespace veskor::platform

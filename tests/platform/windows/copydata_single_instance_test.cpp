// Two real processes meet through the named mutex, the hidden window and
// WM_COPYDATA: this test program plays the first copy and starts itself
// again as the second.
#include <windows.h>
// The headers below need the types windows.h declares.
#include <gtest/gtest.h>
#include <sddl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/scope_guard.h"
#include "platform/windows/base/wide_text.h"
#include "shell/handoff_frame.h"
#include "shell/handoff_payload.h"
#include "shell/single_instance_names.h"
#include "shell/single_instance_transport.h"

namespace veskor::shell {
namespace {

constexpr wchar_t child_flag[] = L"VESKOR_SINGLE_INSTANCE_CHILD";

// The second copy: started by the test below with the first copy's names.
TEST(CopyDataSecondCopy, HandsOverItsCommandLine) {
  wchar_t identifier[256];
  if (GetEnvironmentVariableW(child_flag, identifier, 256) == 0) GTEST_SKIP() << "runs as the second copy only";
  std::string id(identifier, identifier + wcslen(identifier));
  auto transport = make_system_single_instance_transport(single_instance_names(id));
  auto first = transport->claim();
  ASSERT_TRUE(first);
  ASSERT_FALSE(*first);
  ASSERT_TRUE(transport->find_first());
  std::vector<std::string> args{"veskor.exe", "veskor://account", "\xc3\xa9t\xc3\xa9 \"quoted\""};
  transport->send(handoff_kind, encode_handoff("C:\\work dir", args), std::chrono::milliseconds(10000));
}

TEST(CopyDataSingleInstance, TheSecondCopyFindsTheFirstAndHandsItsCommandLineOver) {
  std::string id = "test.single-instance." + std::to_string(GetCurrentProcessId()) + ".app";
  auto transport = make_system_single_instance_transport(single_instance_names(id));
  auto first = transport->claim();
  ASSERT_TRUE(first);
  ASSERT_TRUE(*first);
  std::optional<Handoff> received;
  ASSERT_TRUE(
      transport->listen([&](std::uint64_t kind, std::string payload) { received = decode_handoff(kind, payload); }));

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=CopyDataSecondCopy.*";
  std::wstring wide_id(id.begin(), id.end());
  SetEnvironmentVariableW(child_flag, wide_id.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  SetEnvironmentVariableW(child_flag, nullptr);

  // The hand-off window belongs to this thread: pump its messages until the
  // second copy has ended.
  DWORD deadline = GetTickCount() + 20000;
  while (GetTickCount() < deadline) {
    DWORD woken = MsgWaitForMultipleObjects(1, &child.hProcess, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (woken == WAIT_OBJECT_0) break;
  }
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->directory, "C:\\work dir");
  EXPECT_EQ(received->args,
            (std::vector<std::string>{"veskor.exe", "veskor://account", "\xc3\xa9t\xc3\xa9 \"quoted\""}));
}

TEST(CopyDataSingleInstance, TheFirstCopyRefusesOversizedMessagesAndSendersOfNoKnownProcess) {
  std::string id = "test.single-instance-refusals." + std::to_string(GetCurrentProcessId()) + ".app";
  SingleInstanceNames names = single_instance_names(id);
  auto transport = make_system_single_instance_transport(names);
  ASSERT_TRUE(transport->claim().value_or(false));
  std::vector<std::size_t> received;
  ASSERT_TRUE(transport->listen([&](std::uint64_t, std::string payload) { received.push_back(payload.size()); }));
  std::wstring class_name(names.window_class.begin(), names.window_class.end());
  std::wstring title(names.listener.begin(), names.listener.end());
  HWND first = FindWindowW(class_name.c_str(), title.c_str());
  ASSERT_NE(first, nullptr);
  HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);

  struct Case {
    const char* what;
    HWND sender;
    std::size_t size;
    bool taken;
  };
  // A window that is gone names no process: like another user's, it is refused.
  HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  const Case cases[] = {
      {"a sender of this user", own, 16, true},
      {"the largest message", own, max_handoff_payload, true},
      {"one byte over the cap", own, max_handoff_payload + 1, false},
      {"no sender window", nullptr, 16, false},
      {"a sender window that is gone", gone, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    received.clear();
    std::string payload(c.size, 'x');
    COPYDATASTRUCT data{};
    data.dwData = handoff_kind;
    data.cbData = static_cast<DWORD>(payload.size());
    data.lpData = payload.data();
    LRESULT answer =
        SendMessageW(first, WM_COPYDATA, reinterpret_cast<WPARAM>(c.sender), reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(answer != FALSE, c.taken);
    EXPECT_EQ(received, c.taken ? std::vector<std::size_t>{c.size} : std::vector<std::size_t>{});
  }
  DestroyWindow(own);
}

// A copy that runs elevated, or as another user, may hold the mutex with a
// security descriptor this copy does not pass: that copy runs, and this one
// is the second and hands over.
TEST(CopyDataSingleInstance, AMutexThatKeepsThisCopyOutMeansAnotherCopyRuns) {
  std::string id = "test.single-instance-denied." + std::to_string(GetCurrentProcessId()) + ".app";
  SingleInstanceNames names = single_instance_names(id);
  // Everything denied to the user this copy runs as.
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  alignas(TOKEN_USER) unsigned char user[256];
  DWORD size = 0;
  BOOL have_user = GetTokenInformation(token, TokenUser, user, sizeof user, &size);
  CloseHandle(token);
  ASSERT_TRUE(have_user);
  LPWSTR user_sid = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &user_sid));
  std::wstring sddl = L"D:(D;;GA;;;" + std::wstring(user_sid) + L")";
  LocalFree(user_sid);
  PSECURITY_DESCRIPTOR user_denied = nullptr;
  ASSERT_TRUE(
      ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &user_denied, nullptr));
  ScopeGuard free_descriptor([user_denied] { LocalFree(user_denied); });
  SECURITY_ATTRIBUTES attributes{sizeof attributes, user_denied, FALSE};
  HANDLE other_copy = CreateMutexW(&attributes, TRUE, to_wide(names.claim).c_str());
  ASSERT_NE(other_copy, nullptr) << GetLastError();
  ScopeGuard release([other_copy] { CloseHandle(other_copy); });
  // What the system answers this copy when it asks for the same mutex. Wine
  // 8 lets the user in all the same: the refusal is only seen on Windows.
  if (HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, to_wide(names.claim).c_str())) {
    CloseHandle(opened);
    GTEST_SKIP() << "this system does not keep the user out of the mutex";
  }
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  auto transport = make_system_single_instance_transport(names);
  auto first = transport->claim();
  ASSERT_TRUE(first) << first.error();
  EXPECT_FALSE(*first);
}

}  // namespace
}  // namespace veskor::shell

// The stand-in's channel for tests in another process: events dropped into
// the inbox folder reach the host's handlers on its own thread, and what the
// host did is in the record file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "environment_variable_windows.h"
#include "platform/windows/webview2/handler.h"
#include "platform/windows/webview2/runtime_loader.h"
#include "scratch_folder.h"
#include "standin_runtime.h"

namespace veskor::webview2 {
namespace {

// veskor::testing: a plain `testing::` finds webview2::testing here.
using ::veskor::testing::EnvironmentVariable;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs this thread's message loop until `done` holds, at most a minute.
template <class Done>
bool pump_until(Done done) {
  // The condition is asked before the clock, so one that already holds returns true without a
  // message being dispatched.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // No handles are given, so this sleeps until input reaches the thread or 1000 ms pass. The
    // timeout matters for conditions such as a file's content, which can change without a message.
    // The inner loop then empties the queue, since the next wait wakes for new input only.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

TEST(StandinChannel, InboxEventsReachTheHostsHandlersAndTheRecordSaysWhatItDid) {
  // Declared before the COM pointers and so destroyed after them: this reference to the DLL is
  // held until they are released.
  testing::StandinRuntime standin;
  ASSERT_TRUE(standin.loaded());
  veskor::testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  std::filesystem::create_directory(scratch / "inbox");
  EnvironmentVariable inbox(L"VESKOR_WEBVIEW2_STANDIN_INBOX", (scratch / "inbox").wstring());
  EnvironmentVariable record(L"VESKOR_WEBVIEW2_STANDIN_RECORD", (scratch / "record.jsonl").wstring());
  EnvironmentVariable folder(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", testing::standin_version_folder());
  // WebView2 calls its handlers through the message loop of the apartment thread that made it, so
  // the waits below pump instead of sleeping.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  auto runtime = LoadedRuntime::load(*locate_runtime());
  ASSERT_TRUE(runtime);
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2Environment> environment;
  ASSERT_TRUE(runtime->create_environment((scratch / "profile").wstring(), [&](auto result) {
    ASSERT_TRUE(result);
    environment = *result;
    environment->CreateCoreWebView2Controller(
        nullptr,
        make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>([&](HRESULT,
                                                                                    ICoreWebView2Controller* made) {
          // A callback's argument is only lent for the call; the test needs the controller after
          // it.
          controller = ComPtr<ICoreWebView2Controller>::share(made);
          return S_OK;
        }).get());
  }));
  ASSERT_TRUE(pump_until([&] { return static_cast<bool>(controller); })) << "no controller";
  ComPtr<ICoreWebView2> webview;
  ASSERT_EQ(controller->get_CoreWebView2(webview.put()), S_OK);
  int webview_id = 0;
  {
    // The newest webview is the one this test made.
    std::string all = standin.record();
    // Takes the last such line and cuts it at its newline, leaving one JSON object to parse: after
    // lines for webviews 1 and 2, the id is 2.
    auto line = all.substr(all.rfind("{\"event\":\"controllerCreated\""));
    webview_id = nlohmann::json::parse(line.substr(0, line.find('\n')))["webview"];
  }

  // The host's rule: mail goes elsewhere.
  EventRegistrationToken token{};
  webview->add_NavigationStarting(
      make_handler<ICoreWebView2NavigationStartingEventHandler>([](ICoreWebView2*,
                                                                   ICoreWebView2NavigationStartingEventArgs* args) {
        CoTaskMemString uri;
        args->get_Uri(uri.put());
        args->put_Cancel(uri.value().starts_with(L"mailto:"));
        return S_OK;
      }).get(),
      &token);

  nlohmann::json event = {{"event", "navigationStarting"},
                          {"webview", webview_id},
                          {"uri", "mailto:a@example.com"},
                          {"userInitiated", true}};
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // rename. Written directly as 001.json, it could be read half done.
  std::ofstream(scratch / "inbox" / "001.tmp") << event.dump();
  std::filesystem::rename(scratch / "inbox" / "001.tmp", scratch / "inbox" / "001.json");

  // The navigation handler turns the mailto address into a cancel, which the record shows as this
  // text.
  auto answered = [&] { return read_file(scratch / "record.jsonl").find("\"cancelled\":true") != std::string::npos; };
  EXPECT_TRUE(pump_until(answered)) << "the record holds:\n" << read_file(scratch / "record.jsonl");
  EXPECT_FALSE(std::filesystem::exists(scratch / "inbox" / "001.json"));
  controller->Close();
  CoUninitialize();
}

}  // namespace
}  // namespace veskor::webview2

// The channel for a test in another process (a Linux test driving the
// program under Wine): a folder named by VESKOR_WEBVIEW2_STANDIN_INBOX. Each
// *.json file in it is one event for the driver (driver.h), or an array of
// events queued to the host together; write it under
// another name and rename it, so it is never read half written. Files are
// taken in name order and removed; the answers go to the record
// (VESKOR_WEBVIEW2_STANDIN_RECORD). The folder is watched, and looked at
// again a few times a second: Wine loses change notices now and then while
// other programs watch folders too.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "driver.h"
#include "standin_state.h"

namespace veskor::webview2::standin {

namespace {

std::vector<std::filesystem::path> waiting_events(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> events;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && entry.path().extension() == ".json") events.push_back(entry.path());
  }
  std::ranges::sort(events);
  return events;
}

void take_events(const std::filesystem::path& folder) {
  for (const auto& file : waiting_events(folder)) {
    std::string text;
    // Under Wine a file just moved in can read empty for a moment: it is read
    // again a few times before it counts as broken.
    for (int attempt = 0; attempt < 50 && text.empty(); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code error;
    std::filesystem::remove(file, error);
    nlohmann::json events = nlohmann::json::parse(text, nullptr, false);
    if (events.is_discarded()) {
      record({{"error", "an inbox event is no JSON"}, {"text", text}});
      continue;
    }
    if (!events.is_array()) events = nlohmann::json::array({events});
    // The handlers are the host's: they run on its thread, from its message
    // loop. The events of one file are all queued before the first runs.
    for (auto& event : events) post([event] { drive(event); });
  }
}

}  // namespace

void watch_inbox(const std::wstring& folder) {
  HANDLE change = FindFirstChangeNotificationW(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  if (change == INVALID_HANDLE_VALUE) {
    record({{"error", "the inbox cannot be watched"}, {"folder", narrow(folder.c_str())}});
    return;
  }
  // Lives as long as the process, as the runtime's own threads do.
  std::thread([change, path = std::filesystem::path(folder)] {
    constexpr DWORD look_again_ms = 250;
    for (;;) {
      take_events(path);
      DWORD woken = WaitForSingleObject(change, look_again_ms);
      if (woken == WAIT_TIMEOUT) continue;
      if (woken != WAIT_OBJECT_0 || !FindNextChangeNotification(change)) break;
    }
  }).detach();
}

}  // namespace veskor::webview2::standin

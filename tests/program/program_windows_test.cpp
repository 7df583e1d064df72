// The program itself under Wine, with the stand-in engine runtime: the test
// starts veskor.exe, plays the engine through the stand-in's inbox and reads
// what the program did from the stand-in's record. Every wait is for a line
// of the record, a file, a window or the program's end, with a bound; a
// failing case keeps the program's output and the record.
#include <windows.h>
// The headers below need the types windows.h declares.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "base/scope_guard.h"
#include "base/utf8_path.h"
#include "identity/site_origin.h"
#include "platform/windows/base/wide_text.h"
#include "scratch_folder.h"
#include "shell/app_context.h"
#include "webshell/invoke.h"

namespace veskor::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr auto bound = 60s;

const std::string site = "https://localhost/";
const std::string launcher = "http://veskor.localhost/index.html";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One variable of this process (and the programs it starts) for a scope.
[[nodiscard]] auto set_variable(const wchar_t* name, const std::optional<std::wstring>& value) {
  std::wstring old(32768, L'\0');
  DWORD length = GetEnvironmentVariableW(name, old.data(), static_cast<DWORD>(old.size()));
  std::optional<std::wstring> previous;
  if (length > 0) previous = old.substr(0, length);
  SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
  return ScopeGuard([name, previous] { SetEnvironmentVariableW(name, previous ? previous->c_str() : nullptr); });
}

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// veskor.exe with its output in a file of the scratch folder; ended at the
// latest when the test is over.
class Program {
 public:
  Program(const std::filesystem::path& output, const std::wstring& arguments) : output_(output) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle log(CreateFileW(output.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = log.get();
    startup.hStdError = log.get();
    std::wstring command_line = L"\"" + to_wide(VESKOR_PROGRAM) + L"\" " + arguments;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started)) {
      ADD_FAILURE() << "veskor.exe did not start (" << GetLastError() << ")";
      return;
    }
    CloseHandle(started.hThread);
    process_.reset(started.hProcess);
    id_ = started.dwProcessId;
  }
  ~Program() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.get(), 99);
  }
  HANDLE handle() const { return process_.get(); }
  DWORD id() const { return id_; }
  std::string output() const { return read_file(output_); }

  std::optional<DWORD> wait_for_exit() {
    if (!process_ || WaitForSingleObject(process_.get(), 60000) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
  }

 private:
  std::filesystem::path output_;
  Handle process_;
  DWORD id_ = 0;
};

// A visible top-level window of the process with this class or title.
HWND find_window(DWORD process, const wchar_t* class_name, const wchar_t* title) {
  struct Search {
    DWORD process;
    const wchar_t* class_name;
    const wchar_t* title;
    HWND found = nullptr;
  } search{process, class_name, title};
  EnumWindows(
      [](HWND window, LPARAM data) {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t text[256] = {};
        if (owner != s->process || !IsWindowVisible(window)) return TRUE;
        if (s->class_name && (!GetClassNameW(window, text, 256) || std::wstring(text) != s->class_name)) return TRUE;
        if (s->title && (!GetWindowTextW(window, text, 256) || std::wstring(text) != s->title)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// No event tells another process that a window appeared: looked for again
// and again, within the bound.
HWND wait_for_window(const Program& program, const wchar_t* class_name, const wchar_t* title) {
  auto deadline = Clock::now() + bound;
  while (Clock::now() < deadline) {
    if (HWND found = find_window(program.id(), class_name, title)) return found;
    if (WaitForSingleObject(program.handle(), 20) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// The stand-in's two channels in the scratch folder: events in, record out.
class Engine {
 public:
  explicit Engine(const ScratchFolder& scratch)
      : scratch_(scratch.path()), inbox_(scratch / "inbox"), record_(scratch / "record.jsonl") {
    std::filesystem::create_directory(inbox_);
  }
  const std::filesystem::path& inbox() const { return inbox_; }
  const std::filesystem::path& record_file() const { return record_; }

  // Several events go in one file: the stand-in queues them to the program together.
  void send(const Json& events) {
    auto name = std::to_string(1000 + next_++);
    auto partial = scratch_ / (name + ".partial");
    std::ofstream(partial, std::ios::binary) << events.dump();
    std::filesystem::rename(partial, inbox_ / (name + ".json"));
  }

  std::vector<Json> record() const {
    std::vector<Json> lines;
    std::istringstream in(read_file(record_));
    for (std::string line; std::getline(in, line);) {
      Json parsed = Json::parse(line, nullptr, false);
      if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
    }
    return lines;
  }

  // The first line (from `from` on) that fits, once the stand-in wrote it.
  std::optional<Json> wait_for(const Program& program, const std::function<bool(const Json&)>& fits,
                               std::size_t from = 0) const {
    Handle change(FindFirstChangeNotificationW(
        scratch_.c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE));
    auto deadline = Clock::now() + bound;
    while (true) {
      auto lines = record();
      for (std::size_t i = from; i < lines.size(); ++i) {
        if (fits(lines[i])) return lines[i];
      }
      if (Clock::now() >= deadline) return std::nullopt;
      HANDLE waits[] = {change.get(), program.handle()};
      // A change seen or not: the record is read again at least twice a second.
      DWORD woken = WaitForMultipleObjects(change.get() != INVALID_HANDLE_VALUE ? 2 : 1,
                                           change.get() != INVALID_HANDLE_VALUE ? waits : waits + 1, FALSE, 500);
      if (woken == WAIT_OBJECT_0 && change.get() != INVALID_HANDLE_VALUE) FindNextChangeNotification(change.get());
      if (WaitForSingleObject(program.handle(), 0) == WAIT_OBJECT_0) {
        for (const auto& line : record()) {
          if (fits(line)) return line;
        }
        return std::nullopt;
      }
    }
  }

  // The answer the stand-in recorded for the event it was given.
  Json drive(const Program& program, Json event) {
    std::size_t from = record().size();
    send(event);
    auto done = wait_for(
        program,
        [&](const Json& line) {
          return line.value("event", "") == event["event"] && line.value("uri", "") == event.value("uri", "") &&
                 line.value("source", "") == event.value("source", "") &&
                 line.value("json", "") == event.value("json", "") && line.contains("answer");
        },
        from);
    return done ? (*done)["answer"] : Json();
  }

 private:
  std::filesystem::path scratch_;
  std::filesystem::path inbox_;
  std::filesystem::path record_;
  int next_ = 0;
};

// The system's handler for https addresses, for this test: the command-line
// recorder, so that an address the program hands on reaches no browser. Set
// in the session's own prefix (Wine reads the classes of the machine only),
// checked before it is relied on, and put back afterwards.
class RecordingOpener {
 public:
  RecordingOpener() {
    if (auto old = command()) old_ = *old;
    std::wstring recorder = L"\"" + to_wide(VESKOR_COMMAND_LINE_RECORDER) + L"\" \"%1\"";
    set(recorder);
    ready_ = command() == recorder;
  }
  ~RecordingOpener() {
    if (old_) set(*old_);
  }
  bool ready() const { return ready_; }

 private:
  static constexpr wchar_t key[] = L"https\\shell\\open\\command";
  static std::optional<std::wstring> command() {
    wchar_t value[2048] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return std::wstring(value);
  }
  static void set(const std::wstring& value) {
    RegSetKeyValueW(HKEY_CLASSES_ROOT, key, nullptr, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  std::optional<std::wstring> old_;
  bool ready_ = false;
};

bool is_call(const Json& line, std::string_view call, int webview) {
  return line.value("call", "") == call && line.value("webview", 0) == webview;
}

Json message(const std::string& source, int id, const std::string& command, int webview = 1) {
  return {{"event", "webMessage"},
          {"webview", webview},
          {"source", source},
          {"json", Json{{"id", id}, {"command", command}, {"args", Json::object()}}.dump()}};
}

// The reply the program posted for the call `id`, if it did.
std::optional<Json> reply_in(const std::vector<Json>& lines, int id, int webview = 1) {
  for (const auto& line : lines) {
    if (!is_call(line, "PostWebMessageAsJson", webview)) continue;
    Json reply = Json::parse(line.value("json", ""), nullptr, false);
    if (reply.is_object() && reply.value("id", -1) == id) return reply;
  }
  return std::nullopt;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    state_file_ = window_state_file();
    std::error_code ignored;
    std::filesystem::remove(state_file_, ignored);
    remove_profile();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(state_file_, ignored);
    remove_profile();
    if (HasFailure()) {
      for (const auto& entry : std::filesystem::directory_iterator(scratch_.path(), ignored)) {
        if (entry.path().extension() == ".log" || entry.path().extension() == ".jsonl") {
          std::cerr << "--- " << path_utf8(entry.path()) << "\n" << read_file(entry.path()) << "\n";
        }
      }
    }
  }

  static std::filesystem::path window_state_file() {
    PWSTR roaming = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming))) folder = roaming;
    CoTaskMemFree(roaming);
    return folder / shell::AppContext::from_build_config().identifier() / ".window-state.json";
  }

  // Where the program has the engine keep its profile: beside its other
  // per-user data on this machine.
  static std::filesystem::path profile_folder() {
    PWSTR local = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) folder = local;
    CoTaskMemFree(local);
    return folder / shell::AppContext::from_build_config().identifier() / "EBWebView";
  }
  // What the stand-in keeps there, one file by one: no removal that could
  // follow a link.
  void remove_profile() const {
    std::error_code ignored;
    std::filesystem::remove(profile_ / "standin-cookies.json", ignored);
    std::filesystem::remove(profile_, ignored);  // the folder once empty, or a file in its place
  }

  // The stand-in where the loader looks first, and the test's channels to it.
  [[nodiscard]] auto with_runtime(const char* folder = VESKOR_WEBVIEW2_STANDIN_FOLDER) {
    return std::array{
        set_variable(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", to_wide(folder)),
        set_variable(L"VESKOR_WEBVIEW2_STANDIN_INBOX", engine_.inbox().wstring()),
        set_variable(L"VESKOR_WEBVIEW2_STANDIN_RECORD", engine_.record_file().wstring()),
    };
  }

  std::filesystem::path log(std::string_view name) const { return scratch_ / (std::string(name) + ".log"); }

  // The main window's view exists and shows the launcher page.
  void wait_until_shown(const Program& program, int webview = 1) {
    ASSERT_TRUE(engine_.wait_for(program, [&](const Json& line) {
      return is_call(line, "Navigate", webview) && line.value("uri", "") == launcher;
    })) << "the main window did not go to the launcher page";
  }

  ScratchFolder scratch_;
  Engine engine_{scratch_};
  std::filesystem::path state_file_;
  std::filesystem::path profile_ = profile_folder();
};

TEST_F(ProgramTest, ShowsTheLauncherPageFromTheLocalOriginWithItsPolicy) {
  auto runtime = with_runtime();
  Program program(log("program"), L"");
  wait_until_shown(program);

  auto lines = engine_.record();
  auto first = [&](auto fits) -> Json {
    for (const auto& line : lines) {
      if (fits(line)) return line;
    }
    return Json();
  };
  auto agent = first([](const Json& line) { return is_call(line, "Settings.put_UserAgent", 1); });
  EXPECT_EQ(agent.value("value", ""),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.2210.91 "
            "Safari/537.36 Edg/120.0.2210.91 VESKOR-Desktop/0.3.0 (Windows)");
  auto zoom = first([](const Json& line) { return is_call(line, "Settings.put_IsZoomControlEnabled", 1); });
  EXPECT_EQ(zoom.value("value", true), false);
  EXPECT_TRUE(
      first([](const Json& line) { return is_call(line, "Settings.put_AreDefaultContextMenusEnabled", 1); }).is_null())
      << "the context menu is the page script's to hold back";
  int scripts = 0;
  for (const auto& line : lines) {
    if (!is_call(line, "AddScriptToExecuteOnDocumentCreated", 1)) continue;
    ++scripts;
    EXPECT_TRUE(line.value("script", "").starts_with("if (window === window.top) (function () {"));
  }
  EXPECT_EQ(scripts, 3) << "page script, bridge and its transport";
  // The client area at 96 dots per inch: 1280 x 800 logical pixels.
  auto bounds = first([](const Json& line) { return is_call(line, "Controller.put_Bounds", 1); });
  EXPECT_EQ(bounds.value("bounds", Json()), Json({0, 0, 1280, 800}));

  struct Case {
    std::string uri;
    const char* method;
    int status;
    const char* content_type;
  };
  const Case cases[] = {
      {launcher, "GET", 200, "text/html"},
      {"http://veskor.localhost/launcher.js", "GET", 200, "text/javascript"},
      {"http://veskor.localhost/index.html?offline=1&return=https%3A%2F%2Flocalhost%2F", "GET", 200, "text/html"},
      {"http://veskor.localhost/missing.html", "GET", 404, "text/plain; charset=utf-8"},
      {"http://veskor.localhost/index.html", "POST", 405, "text/plain; charset=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri + " " + c.method);
    Json answer = engine_.drive(program, {{"event", "webResourceRequested"},
                                          {"uri", c.uri},
                                          {"method", c.method},
                                          {"context", 0},
                                          {"crossOriginFrame", true}});
    ASSERT_TRUE(answer.value("matched", false)) << answer.dump();
    Json response = answer["response"];
    ASSERT_TRUE(response.is_object()) << answer.dump();
    EXPECT_EQ(response.value("status", 0), c.status);
    std::map<std::string, std::string> headers;
    for (const auto& header : response["headers"]) headers[header[0]] = header[1];
    EXPECT_EQ(headers["Content-Type"], c.content_type);
    EXPECT_TRUE(headers["Content-Security-Policy"].starts_with("default-src")) << headers["Content-Security-Policy"];
    if (c.status == 200 && std::string(c.method) == "GET") {
      EXPECT_FALSE(response.value("body", "").empty());
    }
  }
  // Another origin is none of the program's business.
  Json other = engine_.drive(program, {{"event", "webResourceRequested"}, {"uri", "https://localhost/app.js"}});
  EXPECT_FALSE(other.value("matched", true));

  PostMessageW(wait_for_window(program, L"VeskorWindow", nullptr), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.wait_for_exit(), 0u);
}

TEST_F(ProgramTest, AnswersTheSitesPageInTheMainWindowOnlyAndKeepsToTheRules) {
  auto runtime = with_runtime();
  std::filesystem::path opened = scratch_ / "opened.txt";
  auto recorder = set_variable(L"VESKOR_COMMAND_LINE_RECORD", opened.wstring());
  RecordingOpener opener;
  ASSERT_TRUE(opener.ready()) << "https addresses would not reach the recorder";
  Program program(log("program"), L"");
  wait_until_shown(program);
  HWND main_window = wait_for_window(program, L"VeskorWindow", nullptr);
  ASSERT_NE(main_window, nullptr);

  // On the launcher page the call passes the permissions and meets the site check.
  engine_.drive(program, message(launcher, 1, "shell_info"));
  auto launcher_reply = engine_.wait_for(program, [](const Json& line) {
    return is_call(line, "PostWebMessageAsJson", 1) && line.value("json", "").find("\"id\":1,") != std::string::npos;
  });
  ASSERT_TRUE(launcher_reply);
  EXPECT_EQ(Json::parse(launcher_reply->value("json", "")),
            Json({{"id", 1}, {"ok", false}, {"error", identity::site_refusal}}));

  // The launcher page's probe found the service and moves on.
  EXPECT_EQ(engine_.drive(program, {{"event", "navigationStarting"}, {"uri", site}, {"userInitiated", false}}),
            Json({{"cancelled", false}}));
  engine_.drive(program, message(site, 2, "shell_info"));
  ASSERT_TRUE(engine_.wait_for(program, [](const Json& line) {
    return is_call(line, "PostWebMessageAsJson", 1) && line.value("json", "").find("\"id\":2,") != std::string::npos;
  }));
  auto info = reply_in(engine_.record(), 2);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->value("ok", false), true) << info->dump();
  EXPECT_EQ((*info)["value"].value("platform", ""), "windows");

  // Callers the program does not answer: a frame (its messages never reach
  // the webview's handler), and a sender that is not the document shown.
  EXPECT_EQ(engine_.drive(program, {{"event", "frameCreated"}, {"name", "inner"}}), Json({{"delivered", 0}}));
  Json from_frame = message(site + "frame.html", 3, "shell_info");
  from_frame["frame"] = "inner";
  EXPECT_EQ(engine_.drive(program, from_frame), Json({{"delivered", 0}}));
  engine_.drive(program, message(site + "frame.html", 4, "shell_info"));
  // Refused at once by the shell: bad messages and other commands.
  Json malformed = {{"event", "webMessage"}, {"source", site}, {"json", R"({"id":5,"command":7})"}};
  engine_.drive(program, malformed);
  engine_.drive(program, message(site, 6, "window_close"));
  ASSERT_TRUE(engine_.wait_for(program, [](const Json& line) {
    return is_call(line, "PostWebMessageAsJson", 1) && line.value("json", "").find("\"id\":6,") != std::string::npos;
  }));
  auto lines = engine_.record();
  EXPECT_FALSE(reply_in(lines, 3));
  EXPECT_FALSE(reply_in(lines, 4));
  EXPECT_EQ(reply_in(lines, 5), Json({{"id", 5}, {"ok", false}, {"error", "malformed bridge message"}}));
  EXPECT_EQ(reply_in(lines, 6),
            Json({{"id", 6}, {"ok", false}, {"error", webshell::refused_command_error("window_close")}}));

  // A reply for a document the window has left is dropped: the call and the
  // navigation reach the program together, the reply comes after both.
  engine_.send(
      Json::array({message(site, 7, "shell_info"),
                   {{"event", "navigationStarting"}, {"uri", site + "second.html"}, {"userInitiated", true}}}));
  ASSERT_TRUE(engine_.wait_for(program, [](const Json& line) {
    return line.value("event", "") == "navigationStarting" && line.value("uri", "") == site + "second.html";
  }));
  engine_.drive(program, message(site + "second.html", 8, "shell_info"));
  ASSERT_TRUE(engine_.wait_for(program, [](const Json& line) {
    return is_call(line, "PostWebMessageAsJson", 1) && line.value("json", "").find("\"id\":8,") != std::string::npos;
  }));
  EXPECT_FALSE(reply_in(engine_.record(), 7));

  // A top-level link to another site goes to the system and not into the window.
  EXPECT_EQ(engine_.drive(program, {{"event", "navigationStarting"}, {"uri", "https://example.com/page?q=1"}}),
            Json({{"cancelled", true}}));
  auto deadline = Clock::now() + bound;
  while (!std::filesystem::exists(opened) && Clock::now() < deadline) {
    if (WaitForSingleObject(program.handle(), 20) == WAIT_OBJECT_0) break;
  }
  EXPECT_NE(from_wide(std::wstring_view(reinterpret_cast<const wchar_t*>(read_file(opened).data()),
                                        read_file(opened).size() / sizeof(wchar_t)))
                .find("https://example.com/page?q=1"),
            std::string::npos)
      << "the opener was not given the link";
  // Other schemes: nothing the engine may load.
  EXPECT_EQ(engine_.drive(program, {{"event", "navigationStarting"}, {"uri", "file:///C:/windows/win.ini"}}),
            Json({{"cancelled", true}}));
  // A page of about:blank is no site page: refused by the permissions.
  EXPECT_EQ(engine_.drive(program, {{"event", "navigationStarting"}, {"uri", "about:blank"}}),
            Json({{"cancelled", false}}));
  engine_.drive(program, message("about:blank", 9, "shell_info"));
  ASSERT_TRUE(engine_.wait_for(program, [](const Json& line) {
    return is_call(line, "PostWebMessageAsJson", 1) && line.value("json", "").find("\"id\":9,") != std::string::npos;
  }));
  EXPECT_EQ(reply_in(engine_.record(), 9),
            Json({{"id", 9}, {"ok", false}, {"error", webshell::refused_command_error("shell_info")}}));

  // What script asks for on its own opens nothing, neither a window nor the system's handler.
  for (const std::string& uri : {site + "by-script.html", std::string("https://other.example/by-script")}) {
    EXPECT_EQ(engine_.drive(program, {{"event", "newWindowRequested"}, {"uri", uri}, {"userInitiated", false}}),
              Json({{"handled", true}, {"newWindow", false}, {"deferred", false}}));
  }
  // window.open of a site page from a click: an extra window of its own, 1100 x 800.
  EXPECT_EQ(
      engine_.drive(program, {{"event", "newWindowRequested"}, {"uri", site + "second.html"}, {"userInitiated", true}}),
      Json({{"handled", true}, {"newWindow", false}, {"deferred", false}}));
  ASSERT_TRUE(engine_.wait_for(program, [&](const Json& line) {
    return is_call(line, "Navigate", 2) && line.value("uri", "") == site + "second.html";
  })) << "no extra window";
  for (const auto& line : engine_.record()) {
    if (is_call(line, "Controller.put_Bounds", 2)) {
      EXPECT_EQ(line["bounds"], Json({0, 0, 1100, 800}));
    }
  }
  // An empty address opens nothing.
  EXPECT_EQ(engine_.drive(program, {{"event", "newWindowRequested"}, {"uri", ""}, {"userInitiated", true}})
                .value("handled", false),
            true);
  // The same site page in the extra window: refused by the permissions.
  EXPECT_EQ(engine_.drive(program, {{"event", "navigationStarting"}, {"webview", 2}, {"uri", site + "second.html"}}),
            Json({{"cancelled", false}}));
  engine_.drive(program, message(site + "second.html", 10, "shell_info", 2));
  ASSERT_TRUE(engine_.wait_for(program, [](const Json& line) {
    return is_call(line, "PostWebMessageAsJson", 2) && line.value("json", "").find("\"id\":10,") != std::string::npos;
  }));
  EXPECT_EQ(reply_in(engine_.record(), 10, 2),
            Json({{"id", 10}, {"ok", false}, {"error", webshell::refused_command_error("shell_info")}}));
  int views = 0;
  for (const auto& line : engine_.record()) views += line.value("event", "") == "controllerCreated";
  EXPECT_EQ(views, 2) << "an empty address opened a window";

  // Closing the main window ends the program, the extra window with it.
  PostMessageW(main_window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.wait_for_exit(), 0u);
}

// The page changes when a navigation commits, not when it starts: a reply
// goes to the document that asked as long as it is shown, and to no other.
TEST_F(ProgramTest, AReplyReachesTheDocumentThatAskedUntilANavigationCommits) {
  auto runtime = with_runtime();
  Program program(log("program"), L"");
  wait_until_shown(program);
  ASSERT_EQ(engine_.drive(program, {{"event", "navigationStarting"}, {"uri", site}}), Json({{"cancelled", false}}));
  auto replied = [&](int id) {
    return engine_.wait_for(program, [id](const Json& line) {
      return is_call(line, "PostWebMessageAsJson", 1) &&
             line.value("json", "").find("\"id\":" + std::to_string(id) + ",") != std::string::npos;
    });
  };

  // A navigation that never commits (a download, a 204, a stop) leaves the
  // page as it was: the call and the navigation reach the program together.
  engine_.send(Json::array({message(site, 1, "shell_info"),
                            {{"event", "navigationStarting"},
                             {"uri", site + "installer.exe"},
                             {"userInitiated", true},
                             {"commit", false}}}));
  ASSERT_TRUE(replied(1)) << "the page that asked got no reply";
  EXPECT_EQ(reply_in(engine_.record(), 1).value_or(Json()).value("ok", false), true);

  // A navigation that commits later: the page's call made before the commit
  // is answered after it, when the page that asked is gone.
  ASSERT_EQ(engine_.drive(program, {{"event", "navigationStarting"}, {"uri", site + "second.html"}, {"commit", false}}),
            Json({{"cancelled", false}}));
  engine_.send(Json::array({message(site, 2, "shell_info"), {{"event", "commit"}}}));
  ASSERT_TRUE(engine_.wait_for(program, [](const Json& line) {
    return line.value("event", "") == "contentLoading" && line.value("uri", "") == site + "second.html";
  }));
  engine_.drive(program, message(site + "second.html", 3, "shell_info"));
  ASSERT_TRUE(replied(3)) << "the new page got no reply";
  EXPECT_FALSE(reply_in(engine_.record(), 2)) << "a reply reached the page that came after";

  PostMessageW(wait_for_window(program, L"VeskorWindow", nullptr), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.wait_for_exit(), 0u);
}

// Closed while the engine still makes its view: the view is refused for its
// window's sake, and the program ends as any closed main window ends it.
TEST_F(ProgramTest, AMainWindowClosedBeforeItsViewCameEndsTheProgramNormally) {
  auto runtime = with_runtime();
  auto hold = set_variable(L"VESKOR_WEBVIEW2_STANDIN_HOLD", L"controller");
  Program program(log("program"), L"");
  ASSERT_TRUE(engine_.wait_for(program, [](const Json& line) { return line.value("event", "") == "controllerHeld"; }))
      << "the view was not asked for";
  HWND main_window = wait_for_window(program, L"VeskorWindow", nullptr);
  ASSERT_NE(main_window, nullptr);
  // Answered once the window has gone, if the program still runs by then.
  SendMessageW(main_window, WM_CLOSE, 0, 0);
  engine_.send({{"event", "completeControllers"}});
  EXPECT_EQ(program.wait_for_exit(), 0u);
  EXPECT_EQ(program.output().find("Failed to setup app"), std::string::npos) << program.output();
}

TEST_F(ProgramTest, ASecondCopyHandsItsLinkToTheFirst) {
  auto runtime = with_runtime();
  Program first(log("first"), L"");
  wait_until_shown(first);
  Program second(log("second"), L"veskor://account/settings");
  EXPECT_EQ(second.wait_for_exit(), 0u);
  EXPECT_TRUE(engine_.wait_for(first, [](const Json& line) {
    return is_call(line, "Navigate", 1) && line.value("uri", "") == "https://localhost/account/settings";
  })) << "the first copy did not open the link";
  int views = 0;
  for (const auto& line : engine_.record()) views += line.value("event", "") == "controllerCreated";
  EXPECT_EQ(views, 1) << "the second copy opened a window";
  PostMessageW(wait_for_window(first, L"VeskorWindow", nullptr), WM_CLOSE, 0, 0);
  EXPECT_EQ(first.wait_for_exit(), 0u);
}

TEST_F(ProgramTest, TheMainWindowComesBackWhereItWasLeft) {
  auto runtime = with_runtime();
  RECT placed{};
  {
    Program program(log("first"), L"");
    wait_until_shown(program);
    HWND window = wait_for_window(program, L"VeskorWindow", nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 40, 30, 1100, 760, SWP_NOZORDER | SWP_NOACTIVATE));
    GetWindowRect(window, &placed);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(program.wait_for_exit(), 0u);
  }
  ASSERT_TRUE(std::filesystem::exists(state_file_)) << "no window-state file";
  Program again(log("second"), L"");
  ASSERT_TRUE(engine_.wait_for(
      again, [](const Json& line) { return line.value("event", "") == "controllerCreated"; }, engine_.record().size()));
  HWND window = wait_for_window(again, L"VeskorWindow", nullptr);
  ASSERT_NE(window, nullptr);
  RECT restored{};
  GetWindowRect(window, &restored);
  EXPECT_EQ(restored.left, placed.left);
  EXPECT_EQ(restored.top, placed.top);
  EXPECT_EQ(restored.right - restored.left, placed.right - placed.left);
  EXPECT_EQ(restored.bottom - restored.top, placed.bottom - placed.top);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(again.wait_for_exit(), 0u);
}

// The main window's entry in the state file, laid out as the program writes it.
void write_main_state(const std::filesystem::path& file, std::uint32_t width, std::uint32_t height, std::int32_t x,
                      std::int32_t y, bool visible = true) {
  OrderedJson main;
  main["width"] = width;
  main["height"] = height;
  main["x"] = x;
  main["y"] = y;
  main["prev_x"] = x;
  main["prev_y"] = y;
  main["maximized"] = false;
  main["visible"] = visible;
  main["decorated"] = true;
  main["fullscreen"] = false;
  OrderedJson state;
  state["main"] = std::move(main);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << state.dump(2);
}

RECT work_area_of(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

bool contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
         "x" + std::to_string(rect.bottom - rect.top);
}

// A minimized or maximized window keeps its normal rectangle in workspace
// coordinates: the rectangle coming back exactly checks the conversion both
// ways. (Wine 8 accepts SPI_SETWORKAREA but its monitors keep their work
// area, so a task bar at the top cannot be played here; the offset is
// covered by the placement's unit tests.)
TEST_F(ProgramTest, TheMainWindowComesBackInItsNormalRectangleWhateverItsStateAtExit) {
  struct Case {
    const char* name;
    std::vector<int> shows;  // ShowWindow commands before the close
    bool maximized;          // after the restart
  } cases[] = {
      {"minimized at exit", {SW_MINIMIZE}, false},
      {"maximized at exit", {SW_MAXIMIZE}, true},
      {"minimized from maximized at exit", {SW_MAXIMIZE, SW_MINIMIZE}, true},
      {"restored from maximized at exit", {SW_MAXIMIZE, SW_RESTORE}, false},
  };
  auto runtime = with_runtime();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RECT placed{};
    {
      Program program(log(std::string(c.name) + " first"), L"");
      wait_until_shown(program);
      HWND window = wait_for_window(program, L"VeskorWindow", nullptr);
      ASSERT_NE(window, nullptr);
      ASSERT_TRUE(SetWindowPos(window, nullptr, 60, 50, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE));
      GetWindowRect(window, &placed);
      for (int show : c.shows) ShowWindow(window, show);
      PostMessageW(window, WM_CLOSE, 0, 0);
      ASSERT_EQ(program.wait_for_exit(), 0u);
    }
    Program again(log(std::string(c.name) + " second"), L"");
    ASSERT_TRUE(engine_.wait_for(
        again, [](const Json& line) { return line.value("event", "") == "controllerCreated"; },
        engine_.record().size()));
    HWND window = wait_for_window(again, L"VeskorWindow", nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(IsZoomed(window) != 0, c.maximized);
    // Where the window goes when the person restores it.
    if (IsZoomed(window)) ShowWindow(window, SW_RESTORE);
    RECT restored{};
    GetWindowRect(window, &restored);
    EXPECT_EQ(describe(restored), describe(placed)) << read_file(state_file_);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(again.wait_for_exit(), 0u);
  }
}

TEST_F(ProgramTest, TheMainWindowComesBackShownOnAMonitorThereIs) {
  struct Case {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    std::int32_t x;
    std::int32_t y;
    bool visible;
    std::optional<SIZE> client;  // absent: within the work area, whatever size fits
  } cases[] = {
      {"as left", 1000, 700, 60, 50, true, SIZE{1000, 700}},
      {"on a monitor that is gone", 1000, 700, 50000, 40000, true, SIZE{1000, 700}},
      {"left of every monitor", 1000, 700, -30000, 100, true, SIZE{1000, 700}},
      {"larger than the work area", 5000, 4000, 10, 10, true, std::nullopt},
      {"saved hidden", 1000, 700, 60, 50, false, SIZE{1000, 700}},
      {"zero", 0, 0, 60, 50, true, SIZE{1280, 800}},
      {"huge", 4294967295u, 4294967295u, 60, 50, true, SIZE{1280, 800}},
  };
  auto runtime = with_runtime();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_main_state(state_file_, c.width, c.height, c.x, c.y, c.visible);
    Program program(log(c.name), L"");
    ASSERT_TRUE(engine_.wait_for(
        program, [](const Json& line) { return line.value("event", "") == "controllerCreated"; },
        engine_.record().size()));
    HWND window = wait_for_window(program, L"VeskorWindow", nullptr);
    ASSERT_NE(window, nullptr) << "no visible main window";
    EXPECT_FALSE(IsIconic(window));
    RECT frame{};
    RECT client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    EXPECT_TRUE(contains(work_area_of(window), frame))
        << describe(frame) << " outside the work area " << describe(work_area_of(window));
    if (c.client) {
      EXPECT_EQ(client.right, c.client->cx);
      EXPECT_EQ(client.bottom, c.client->cy);
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.wait_for_exit(), 0u);
  }
}

// Runs in the session at 150 % (program_tests_dpi); skipped in the others.
class ProgramAtHighDpiTest : public ProgramTest {};

TEST_F(ProgramAtHighDpiTest, TheMainWindowIsMadeForTheMonitorsScaleAndComesBackInPhysicalPixels) {
  // This thread reads other windows in physical pixels, as the program works.
  DPI_AWARENESS_CONTEXT old = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  ScopeGuard put_back([old] {
    if (old) SetThreadDpiAwarenessContext(old);
  });
  if (GetDpiForSystem() != 144) GTEST_SKIP() << "needs the session at 144 dpi (program_tests_dpi)";
  auto runtime = with_runtime();
  RECT placed{};
  {
    Program program(log("first"), L"");
    wait_until_shown(program);
    HWND window = wait_for_window(program, L"VeskorWindow", nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetDpiForWindow(window), 144u);
    RECT client{};
    GetClientRect(window, &client);
    // 1280x800 logical pixels at 150 %.
    EXPECT_EQ(describe(client), "0,0 1920x1200");
    EXPECT_TRUE(engine_.wait_for(program, [](const Json& line) {
      return is_call(line, "Controller.put_Bounds", 1) && line.value("bounds", Json()) == Json{0, 0, 1920, 1200};
    })) << "the view never covered the whole client area";
    GetWindowRect(window, &placed);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(program.wait_for_exit(), 0u);
  }
  Json saved = Json::parse(read_file(state_file_), nullptr, false);
  ASSERT_TRUE(saved.is_object() && saved.contains("main")) << read_file(state_file_);
  EXPECT_EQ(saved["main"].value("width", 0), 1920);
  EXPECT_EQ(saved["main"].value("height", 0), 1200);
  EXPECT_EQ(saved["main"].value("x", 0), placed.left);
  EXPECT_EQ(saved["main"].value("y", 0), placed.top);

  Program again(log("second"), L"");
  ASSERT_TRUE(engine_.wait_for(
      again, [](const Json& line) { return line.value("event", "") == "controllerCreated"; }, engine_.record().size()));
  HWND window = wait_for_window(again, L"VeskorWindow", nullptr);
  ASSERT_NE(window, nullptr);
  RECT restored{};
  RECT client{};
  GetWindowRect(window, &restored);
  GetClientRect(window, &client);
  EXPECT_EQ(describe(restored), describe(placed));
  EXPECT_EQ(describe(client), "0,0 1920x1200");
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(again.wait_for_exit(), 0u);
}

TEST_F(ProgramTest, TheSitesLoginStaysInAProfileOutsideTheInstallation) {
  auto runtime = with_runtime();
  auto is_creation = [](const Json& line) { return line.value("event", "") == "createEnvironment"; };
  {
    Program program(log("first"), L"");
    wait_until_shown(program);
    auto created = engine_.wait_for(program, is_creation);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->value("userDataFolder", ""), path_utf8(profile_));
    EXPECT_EQ((*created)["cookies"], Json::object());
    EXPECT_EQ(engine_.drive(program, {{"event", "setCookie"}, {"name", "session"}, {"value", "signed-in"}}),
              Json({{"stored", true}}));
    PostMessageW(wait_for_window(program, L"VeskorWindow", nullptr), WM_CLOSE, 0, 0);
    ASSERT_EQ(program.wait_for_exit(), 0u);
  }
  Program again(log("second"), L"");
  auto created = engine_.wait_for(again, is_creation, engine_.record().size());
  ASSERT_TRUE(created) << "the second run made no environment";
  EXPECT_EQ((*created)["cookies"], Json({{"session", "signed-in"}})) << "the login did not last";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(VESKOR_PROGRAM).concat(".WebView2")))
      << "a profile beside the exe";
  wait_until_shown(again);
  PostMessageW(wait_for_window(again, L"VeskorWindow", nullptr), WM_CLOSE, 0, 0);
  EXPECT_EQ(again.wait_for_exit(), 0u);
}

TEST_F(ProgramTest, AProfileFolderThatCannotBeMadeEndsTheStartWithTheEnginesError) {
  auto runtime = with_runtime();
  // A file where the folder should be: the engine refuses it, the program
  // does not quietly put the profile elsewhere.
  std::filesystem::create_directories(profile_.parent_path());
  std::ofstream(profile_) << "in the way";
  Program program(log("program"), L"");
  EXPECT_EQ(program.wait_for_exit(), 101u);
  EXPECT_NE(program.output().find("Failed to setup app: Creating the WebView2 environment failed (0x80070050)"),
            std::string::npos)
      << program.output();
}

TEST_F(ProgramTest, ARuntimeThatCompletesInsideTheCreationCallStillShowsTheWindow) {
  auto runtime = with_runtime();
  auto at_once = set_variable(L"VESKOR_WEBVIEW2_STANDIN_COMPLETION", L"at-once");
  Program program(log("program"), L"");
  wait_until_shown(program);
  PostMessageW(wait_for_window(program, L"VeskorWindow", nullptr), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.wait_for_exit(), 0u);
}

TEST_F(ProgramTest, WithoutTheRuntimeTheErrorDialogShowsAndTheStartFails) {
  // Nothing registered in the session's prefix, and no override.
  auto runtime = set_variable(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", std::nullopt);
  Program program(log("program"), L"");
  HWND dialog = wait_for_window(program, nullptr, L"Error");
  ASSERT_NE(dialog, nullptr) << "no error dialog";
  EXPECT_EQ(find_window(program.id(), L"VeskorWindow", nullptr), nullptr) << "a window came before the dialog";
  SendMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0);
  EXPECT_EQ(program.wait_for_exit(), 101u);
}

TEST_F(ProgramTest, ARuntimeThatFailsEndsTheStartWithoutACrash) {
  struct Case {
    const char* name;
    const char* folder;
    const wchar_t* failure;
  };
  const Case cases[] = {
      {"no creation export", VESKOR_WEBVIEW2_NO_EXPORT_FOLDER, nullptr},
      {"environment refused", VESKOR_WEBVIEW2_STANDIN_FOLDER, L"environment"},
      {"view refused", VESKOR_WEBVIEW2_STANDIN_FOLDER, L"controller"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto runtime = with_runtime(c.folder);
    auto failure = set_variable(L"VESKOR_WEBVIEW2_STANDIN_FAIL",
                                c.failure ? std::optional<std::wstring>(c.failure) : std::nullopt);
    Program program(log(c.name), L"");
    EXPECT_EQ(program.wait_for_exit(), 101u);
    EXPECT_NE(program.output().find("Failed to setup app: "), std::string::npos) << program.output();
    EXPECT_EQ(find_window(program.id(), nullptr, L"Error"), nullptr);
  }
}

}  // namespace
}  // namespace veskor::testing

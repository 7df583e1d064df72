#include "webshell/window_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

#include "headless_backend.h"
#include "scratch_folder.h"
#include "webshell/builder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace veskor::webshell {
namespace {

TEST(WindowStateFile, KeepsTheKeysInTheirOrder) {
  std::map<std::string, WindowGeometry> states{{"main", {1280, 800, 10, -20, 5, 6, true, true, false, false}}};
  EXPECT_EQ(window_state_to_json(states).dump(),
            R"({"main":{"width":1280,"height":800,"x":10,"y":-20,"prev_x":5,"prev_y":6,)"
            R"("maximized":true,"visible":true,"decorated":false,"fullscreen":false}})");
  auto back = window_state_from_json(window_state_to_json(states).dump(2));
  ASSERT_TRUE(back.contains("main"));
  EXPECT_EQ(back["main"].x, 10);
  EXPECT_EQ(back["main"].y, -20);
  EXPECT_TRUE(back["main"].maximized);
  EXPECT_FALSE(back["main"].decorated);
}

TEST(WindowStateFile, CorruptOrForeignContentGivesNothingOrSkipsTheEntry) {
  const char* good =
      R"({"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false})";
  struct Case {
    std::string text;
    std::size_t entries;
  } cases[] = {
      {"", 0},
      {"{", 0},
      {"[1,2]", 0},
      {"null", 0},
      {std::string(R"({"main":)") + good + "}", 1},
      {std::string(R"({"main":)") + good + R"(,"view-1":{"width":"wide"}})", 1},
      {R"({"main":{"width":-1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})",
       0},
      {R"({"main":{"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":0,"visible":true,"decorated":true,"fullscreen":false}})",
       0},
      {R"({"main":{"width":1,"height":2,"x":3000000000,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(window_state_from_json(c.text).size(), c.entries);
  }
}

TEST(WindowStateFacility, RestoresOnCreationAndWritesWhenTheLoopEnds) {
  testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  auto file = scratch / "localhost.app" / ".window-state.json";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file)
      << R"({"main":{"width":1000,"height":700,"x":40,"y":50,"prev_x":40,"prev_y":50,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})";

  auto record = std::make_shared<testing::HeadlessBackend::Record>();
  Builder builder;
  builder.facility(std::make_unique<WindowStateFacility>(file));
  builder.setup([record](const AppHandle& app) -> Status {
    WindowDescription main;
    main.label = "main";
    main.inner_size = {1280, 800};
    if (auto created = app.create_window(main); !created) return created;
    {
      std::lock_guard lock(record->mutex);
      // Restored from the file on creation.
      EXPECT_EQ(record->windows.at("main").geometry.width, 1000u);
      EXPECT_EQ(record->windows.at("main").geometry.x, 40);
    }
    (void)app.set_geometry("main", {1111, 777, 12, 34, 12, 34, false, true, true, false});
    app.request_exit(0);
    return {};
  });
  auto app = builder.build({}, std::make_unique<testing::HeadlessBackend>(record), {});
  ASSERT_TRUE(app);
  ASSERT_EQ(app->run(), 0);

  std::stringstream text;
  {
    std::ifstream in(file);
    text << in.rdbuf();
  }
  auto saved = window_state_from_json(text.str());
  ASSERT_TRUE(saved.contains("main"));
  EXPECT_EQ(saved["main"].width, 1111u);
  EXPECT_EQ(saved["main"].y, 34);
  EXPECT_NE(text.str().find("\n  \"main\": {\n    \"width\": 1111,"), std::string::npos) << text.str();
}

const char* const saved_main = R"({"main":{"width":1000,"height":700,"x":40,"y":50,"prev_x":40,"prev_y":50,)"
                               R"("maximized":false,"visible":true,"decorated":true,"fullscreen":false}})";

// What the facility gives a new 1280x800 main window when the program starts
// over `file` with these monitors; the program then ends at once.
WindowGeometry geometry_at_start(const std::filesystem::path& file, const PlacementBounds& bounds = {}) {
  auto record = std::make_shared<testing::HeadlessBackend::Record>();
  record->placement = bounds;
  Builder builder;
  builder.facility(std::make_unique<WindowStateFacility>(file));
  builder.setup([](const AppHandle& app) -> Status {
    WindowDescription main;
    main.label = "main";
    main.inner_size = {1280, 800};
    auto created = app.create_window(main);
    app.request_exit(0);
    return created;
  });
  auto app = builder.build({}, std::make_unique<testing::HeadlessBackend>(record), {});
  if (!app || !app->run()) return {};
  std::lock_guard lock(record->mutex);
  return record->windows.at("main").geometry;
}

std::uint32_t width_at_start(const std::filesystem::path& file) { return geometry_at_start(file).width; }

TEST(WindowStateFacility, ReadsOnlyRegularFilesUpToTheSizeLimit) {
  testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  std::string at_limit = saved_main;
  at_limit.resize(window_state_file_limit, ' ');
  struct Case {
    const char* name;
    std::optional<std::string> text;  // absent: a folder of that name
    std::uint32_t width;
  } cases[] = {
      {"saved", saved_main, 1000},
      {"at-limit", at_limit, 1000},
      {"over-limit", at_limit + " ", 1280},
      {"folder", std::nullopt, 1280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = scratch / c.name;
    if (c.text) {
      std::ofstream(file, std::ios::binary) << *c.text;
    } else {
      std::filesystem::create_directory(file);
    }
    EXPECT_EQ(width_at_start(file), c.width);
  }
  EXPECT_EQ(width_at_start(scratch / "missing"), 1280u);
}

TEST(WindowStateFacility, RestoresAShownWindowOnTheMonitorsThereAreNow) {
  testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  // One monitor with a task bar at the top; the frame adds nothing.
  const PlacementBounds bounds{{{0, 40, 1920, 1160}}, 0, 0, 600, 400};
  struct Case {
    const char* name;
    WindowGeometry saved;
    WindowGeometry restored;  // the headless window's defaults: 1280x800 at 0,0
  } cases[] = {
      {"as left",
       {1000, 700, 40, 80, 40, 80, false, true, true, false},
       {1000, 700, 40, 80, 40, 80, false, true, true, false}},
      {"maximized",
       {1000, 700, 40, 80, 40, 80, true, true, true, false},
       {1000, 700, 40, 80, 40, 80, true, true, true, false}},
      {"hidden",
       {1000, 700, 40, 80, 40, 80, false, false, true, false},
       {1000, 700, 40, 80, 40, 80, false, true, true, false}},
      {"monitor gone",
       {1000, 700, 9000, 80, 9000, 80, false, true, true, false},
       {1000, 700, 920, 80, 920, 80, false, true, true, false}},
      {"over the work area",
       {3000, 2000, 40, 80, 40, 80, false, true, true, false},
       {1920, 1160, 0, 40, 0, 40, false, true, true, false}},
      {"zero", {0, 0, 40, 80, 40, 80, false, true, true, false}, {1280, 800, 0, 0, 0, 0, false, true, true, false}},
      {"huge",
       {4000000000u, 4000000000u, 40, 80, 40, 80, false, true, true, false},
       {1280, 800, 0, 0, 0, 0, false, true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = scratch / c.name;
    std::ofstream(file, std::ios::binary) << window_state_to_json({{"main", c.saved}}).dump();
    auto restored = geometry_at_start(file, bounds);
    EXPECT_EQ(restored.width, c.restored.width);
    EXPECT_EQ(restored.height, c.restored.height);
    EXPECT_EQ(restored.x, c.restored.x);
    EXPECT_EQ(restored.y, c.restored.y);
    EXPECT_EQ(restored.maximized, c.restored.maximized);
    EXPECT_TRUE(restored.visible);
  }
}

#ifndef _WIN32
TEST(WindowStateFacility, AFifoInPlaceOfTheFileDoesNotHoldTheStart) {
  testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  auto fifo = scratch / ".window-state.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto width = std::async(std::launch::async, [&] { return width_at_start(fifo); });
  if (width.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the start waited for a writer to the FIFO";
    // Let the reader go: a writer that comes and goes gives it an end of file.
    int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  EXPECT_EQ(width.get(), 1280u);
}
#endif

}  // namespace
}  // namespace veskor::webshell

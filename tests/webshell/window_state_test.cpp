#include "webshell/window_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "headless_backend.h"
#include "webshell/builder.h"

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
  const char* good = R"({"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false})";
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
      {R"({"main":{"width":-1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})", 0},
      {R"({"main":{"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":0,"visible":true,"decorated":true,"fullscreen":false}})", 0},
      {R"({"main":{"width":1,"height":2,"x":3000000000,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(window_state_from_json(c.text).size(), c.entries);
  }
}

TEST(WindowStateFacility, RestoresOnCreationAndWritesWhenTheLoopEnds) {
  auto dir = std::filesystem::temp_directory_path() / ("veskor-window-state-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  auto file = dir / "localhost.app" / ".window-state.json";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << R"({"main":{"width":1000,"height":700,"x":40,"y":50,"prev_x":40,"prev_y":50,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})";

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
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace veskor::webshell

// The engine's profile folder: beside the program's other per-user data,
// under its identifier; the engine's own default when that folder is unknown.
#include "app/engine_data_folder.h"

#include <gtest/gtest.h>

#include "base/utf8_path.h"

namespace veskor::app {
namespace {

TEST(EngineDataFolder, LiesUnderTheIdentifierInTheLocalDataFolder) {
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> local_data;
    const char* identifier;
    std::optional<std::filesystem::path> expected;
  };
  const std::filesystem::path local = utf8_path("local");
  const Case cases[] = {
      {"the folder", local, "com.veskor.desktop", local / "com.veskor.desktop" / "EBWebView"},
      {"no local data folder", std::nullopt, "com.veskor.desktop", std::nullopt},
      {"an empty local data folder", std::filesystem::path(), "com.veskor.desktop", std::nullopt},
      {"no identifier", local, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine_data_folder(c.local_data, c.identifier), c.expected);
  }
}

}  // namespace
}  // namespace veskor::app

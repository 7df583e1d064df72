/*
 * Checks how WindowTable keeps windows by label: which it refuses, which it finds, and when it
 * deletes one that has gone. The Table fixture puts a QuietEvents and a FakeWindow under a label,
 * and the fake adds its name to the `deleted` list from its destructor. The tests compare that
 * list at chosen steps, so a window freed too early or too late shows up as a wrong list.
 */
#include "webshell/window_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace veskor::webshell {
namespace {

// Needed for its address: retire() is given this object to tell which window under a label has
// gone.
struct QuietEvents final : WindowEvents {
  void on_event(WindowEvent) override {}
  void on_invoke(Invoke) override {}
};

// Does nothing but say when it is deleted.
class FakeWindow final : public PlatformWindow {
 public:
  explicit FakeWindow(std::vector<std::string>& deleted, std::string name)
      : deleted_(deleted), name_(std::move(name)) {}
  ~FakeWindow() override { deleted_.push_back(name_); }
  Status navigate(const std::string&) override { return {}; }
  std::expected<std::string, std::string> current_url() override { return name_; }
  std::expected<WindowGeometry, std::string> geometry() override { return WindowGeometry{}; }
  Status set_geometry(const WindowGeometry&) override { return {}; }
  std::expected<PlacementBounds, std::string> placement_bounds() override { return PlacementBounds{}; }
  Status set_min_inner_size(LogicalSize) override { return {}; }
  Status show() override { return {}; }
  Status unminimize() override { return {}; }
  Status focus() override { return {}; }
  Status close() override { return {}; }

 private:
  std::vector<std::string>& deleted_;
  std::string name_;
};

struct Table {
  // Declared before the table so that it is destroyed after it: windows still in the table at the
  // end of a test write their names here.
  std::vector<std::string> deleted;
  WindowTable table;

  // Adds a window named `name` under `label`; its events, for retiring it.
  std::pair<Status, const WindowEvents*> add(const std::string& label, const std::string& name) {
    auto events = std::make_unique<QuietEvents>();
    // Taken before the move. When add refuses, the events may already be gone, so the pointer is
    // for use only if the Status is a success.
    const WindowEvents* raw = events.get();
    Status added = table.add(label, {std::move(events), std::make_unique<FakeWindow>(deleted, name)});
    return {added, raw};
  }
};

TEST(WindowTable, RefusesASecondWindowUnderATakenLabelAndKeepsTheFirst) {
  Table windows;
  ASSERT_TRUE(windows.add("main", "first").first);
  Status second = windows.add("main", "second").first;
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "a window labelled 'main' already exists");
  // The refused window was handed over with the call, so it is already deleted when add returns.
  EXPECT_EQ(windows.deleted, std::vector<std::string>{"second"});
  auto found = windows.table.find("main");
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)->current_url(), "first");
}

TEST(WindowTable, EveryLabelWithoutAWindowGivesTheOneError) {
  Table windows;
  ASSERT_TRUE(windows.add("main", "main").first);
  // Labels match exactly: another case, a trailing space and the empty text are all misses.
  for (const char* label : {"view-1", "Main", "", "main "}) {
    SCOPED_TRACE(label);
    EXPECT_FALSE(windows.table.contains(label));
    auto found = windows.table.find(label);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), "no window labelled '" + std::string(label) + "'");
    EXPECT_EQ(found.error(), no_window_error(label));
  }
}

TEST(WindowTable, ADestroyedWindowLeavesAtOnceAndIsDeletedOnlyWhenFreed) {
  Table windows;
  auto [main_added, main_events] = windows.add("main", "main");
  ASSERT_TRUE(windows.add("view-1", "view-1").first);
  ASSERT_TRUE(main_added);

  ASSERT_TRUE(windows.table.retire("main", *main_events));
  EXPECT_FALSE(windows.table.contains("main"));
  EXPECT_EQ(windows.table.find("main").error(), "no window labelled 'main'");
  EXPECT_EQ(windows.table.labels(), std::vector<std::string>{"view-1"});
  EXPECT_TRUE(windows.deleted.empty()) << "deleted inside the call that reported it gone";
  EXPECT_FALSE(windows.table.retire("main", *main_events)) << "gone twice";

  // The label is free again; the old window's report does not take the new one.
  auto [again, new_events] = windows.add("main", "main again");
  ASSERT_TRUE(again);
  // The label matches but the events object is the old window's, so nothing is retired.
  EXPECT_FALSE(windows.table.retire("main", *main_events));
  EXPECT_TRUE(windows.table.contains("main"));

  windows.table.free_retired();
  // Only the retired window goes; "main again" and "view-1" are still in the table.
  EXPECT_EQ(windows.deleted, std::vector<std::string>{"main"});
}

}  // namespace
}  // namespace veskor::webshell

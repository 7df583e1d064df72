// Loading a module beside the program: what the process then finds.
#include "platform/linux/program_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace veskor::platform {
namespace {

constexpr char probe_marker[] = "veskor_scope_probe_marker";

void* found_by_the_process(const char* symbol) { return dlsym(RTLD_DEFAULT, symbol); }

// Loaded on its own first, then again as shared: a module's libraries join
// the process's lookups only when asked to.
TEST(ProgramModule, AModuleKeepsItsLibrariesUnlessItSharesThem) {
  ASSERT_EQ(found_by_the_process(probe_marker), nullptr) << "the test program must not link the probe's library";

  auto own = load_module_entry(VESKOR_SCOPE_PROBE_MODULE, "veskor_scope_probe_entry", "probe module", ModuleScope::own);
  ASSERT_TRUE(own) << own.error();
  EXPECT_EQ(found_by_the_process(probe_marker), nullptr);

  auto shared =
      load_module_entry(VESKOR_SCOPE_PROBE_MODULE, "veskor_scope_probe_entry", "probe module", ModuleScope::shared);
  ASSERT_TRUE(shared) << shared.error();
  EXPECT_EQ(*shared, *own);
  EXPECT_NE(found_by_the_process(probe_marker), nullptr);
}

TEST(ProgramModule, ALoadThatFailsNamesTheModule) {
  auto missing = load_module_entry("/nonexistent/veskor-probe.so", "entry", "probe module", ModuleScope::shared);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("cannot load the probe module: ")) << missing.error();

  auto no_entry = load_module_entry(VESKOR_SCOPE_PROBE_MODULE, "no_such_entry", "probe module", ModuleScope::own);
  ASSERT_FALSE(no_entry);
  EXPECT_TRUE(no_entry.error().starts_with("the probe module has no entry: ")) << no_entry.error();
}

}  // namespace
}  // namespace veskor::platform

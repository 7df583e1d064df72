/*
 * Checks that a callable handed to a guard runs once when the scope ends, also while an exception
 * unwinds it, and not at all after dismissal, by counting runs in a captured local.
 */
#include "base/scope_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace veskor {
namespace {

TEST(ScopeGuard, RunsOnceWhenTheScopeEnds) {
  int runs = 0;
  {
    ScopeGuard guard([&] { ++runs; });
    EXPECT_EQ(runs, 0);
  }
  EXPECT_EQ(runs, 1);
}

TEST(ScopeGuard, RunsWhenAnExceptionLeavesTheScope) {
  int runs = 0;
  try {
    ScopeGuard guard([&] { ++runs; });
    throw std::runtime_error("leaving");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(runs, 1);
}

TEST(ScopeGuard, DismissedGuardDoesNothing) {
  int runs = 0;
  {
    ScopeGuard guard([&] { ++runs; });
    guard.dismiss();
  }
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace veskor

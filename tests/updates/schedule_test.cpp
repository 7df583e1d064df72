/*
 * Drives the update cycle with fakes in place of the network, the dialog and the installer. A
 * cycle with an empty slot checks, downloads, fills the slot and prompts; with a full slot it goes
 * straight to the prompt. The answer to a prompt then takes the update and hands it over, or
 * leaves it for the next cycle. The tests hold back the answers to choose when and in which order
 * they arrive, and the loop runs on a clock that records its waits.
 */
#include "updates/schedule.h"

#include <gtest/gtest.h>

#include "base/url.h"

namespace veskor::updates {
namespace {

// Varies in version only; the download url is the same for each offer, as the fake download
// ignores it.
AvailableUpdate offer(std::string version) {
  return AvailableUpdate{std::move(version),
                         "0.3.0",
                         std::nullopt,
                         std::nullopt,
                         *parse_url("https://localhost/desktop/VESKOR-0.3.1.exe"),
                         "sig",
                         {},
                         {}};
}

// Fakes of the network, the dialog and the hand-off, counting every call.
struct Fakes {
  Ready ready;
  // By default the check succeeds and offers nothing, which is different from a failed check.
  std::expected<std::optional<AvailableUpdate>, std::string> check_result = std::optional<AvailableUpdate>();
  std::expected<Bytes, std::string> download_result = Bytes{'M', 'Z'};
  std::expected<void, std::string> install_result{};
  int checks = 0;
  int downloads = 0;
  std::vector<std::string> installed;
  std::vector<webshell::MessageDialog> prompts;
  // The callbacks are stored instead of called, so a prompt stays open until a test answers it.
  std::vector<std::function<void(bool)>> answers;

  // The functions capture this, so the Fakes object must stay in place and outlive the services
  // and any stored answer. Several calls give services that share one slot and one set of
  // counters.
  UpdateServices services() {
    UpdateServices services;
    services.ready = &ready;
    services.check = [this] {
      ++checks;
      return check_result;
    };
    services.download = [this](const AvailableUpdate&) {
      ++downloads;
      return download_result;
    };
    services.show_dialog = [this](webshell::MessageDialog dialog, std::function<void(bool)> answered) {
      prompts.push_back(std::move(dialog));
      answers.push_back(std::move(answered));
    };
    services.install = [this](const PendingUpdate& pending) {
      // Recorded before the result is returned, so a failed hand-off counts as an attempt as well.
      installed.push_back(pending.update.version);
      return install_result;
    };
    return services;
  }
};

TEST(UpdateCycle, EmptySlotStaysEmptyWhenNothingIsOfferedOrTheWorkFails) {
  struct Case {
    const char* name;
    std::expected<std::optional<AvailableUpdate>, std::string> check;
    std::expected<Bytes, std::string> download;
    int downloads;
  } cases[] = {
      {"check fails", std::unexpected(std::string("connection refused")), Bytes{}, 0},
      {"no update", std::optional<AvailableUpdate>(), Bytes{}, 0},
      {"download or signature fails", std::optional<AvailableUpdate>(offer("0.3.1")),
       std::unexpected(std::string("signature")), 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fakes fakes;
    fakes.check_result = c.check;
    fakes.download_result = c.download;
    run_update_cycle(fakes.services());
    EXPECT_FALSE(fakes.ready.holds_update());
    EXPECT_TRUE(fakes.prompts.empty());
    EXPECT_EQ(fakes.checks, 1);
    // Separates the failures: a failed or empty check must not lead to a download, while the last
    // case fails during its single one.
    EXPECT_EQ(fakes.downloads, c.downloads);
  }
}

TEST(UpdateCycle, AVerifiedDownloadFillsTheSlotAndOpensThePrompt) {
  Fakes fakes;
  fakes.check_result = std::optional<AvailableUpdate>(offer("0.3.1"));
  run_update_cycle(fakes.services());
  // Asserted along with the prompt count because the lines below index the first prompt.
  ASSERT_TRUE(fakes.ready.holds_update());
  ASSERT_EQ(fakes.prompts.size(), 1u);
  EXPECT_EQ(fakes.prompts[0].title, "VESKOR update");
  EXPECT_EQ(fakes.prompts[0].message,
            "A new version of VESKOR (0.3.1) is ready.\n\n"
            "Restart now to use it, or choose Later to be asked again in a few hours.");
  EXPECT_EQ(fakes.prompts[0].ok_label, "Restart now");
  EXPECT_EQ(fakes.prompts[0].cancel_label, "Later");
}

TEST(UpdateCycle, APendingUpdateIsOfferedAgainWithoutCheckingOrDownloading) {
  Fakes fakes;
  fakes.check_result = std::optional<AvailableUpdate>(offer("0.3.1"));
  run_update_cycle(fakes.services());
  fakes.answers[0](false);  // "Later", or the dialog closed
  EXPECT_TRUE(fakes.ready.holds_update());
  // A newer version published meanwhile is not noticed.
  fakes.check_result = std::optional<AvailableUpdate>(offer("0.3.2"));
  // The full slot short-circuits the cycle, so both counters stay at one and the second prompt
  // still names 0.3.1.
  run_update_cycle(fakes.services());
  EXPECT_EQ(fakes.checks, 1);
  EXPECT_EQ(fakes.downloads, 1);
  ASSERT_EQ(fakes.prompts.size(), 2u);
  EXPECT_NE(fakes.prompts[1].message.find("(0.3.1)"), std::string::npos);
}

TEST(UpdateCycle, RestartNowHandsOverAndAFailedHandOffEmptiesTheSlot) {
  Fakes fakes;
  fakes.check_result = std::optional<AvailableUpdate>(offer("0.3.1"));
  fakes.install_result = std::unexpected(std::string("launch failed"));
  run_update_cycle(fakes.services());
  // The update leaves the slot even though the install fails, so the next cycle starts over
  // instead of offering an installer that did not launch.
  fakes.answers[0](true);
  EXPECT_EQ(fakes.installed, std::vector<std::string>{"0.3.1"});
  EXPECT_FALSE(fakes.ready.holds_update());
  // The next cycle checks and downloads again.
  run_update_cycle(fakes.services());
  EXPECT_EQ(fakes.checks, 2);
  EXPECT_EQ(fakes.downloads, 2);
}

TEST(UpdateCycle, OverlappingPromptsHandOverOnlyOnce) {
  Fakes fakes;
  fakes.check_result = std::optional<AvailableUpdate>(offer("0.3.1"));
  run_update_cycle(fakes.services());
  run_update_cycle(fakes.services());  // six hours later, the first prompt still open
  ASSERT_EQ(fakes.answers.size(), 2u);
  // The later prompt is answered first and takes the update. The earlier one then finds the slot
  // empty, and its yes must do nothing.
  fakes.answers[1](true);
  fakes.answers[0](true);
  EXPECT_EQ(fakes.installed, std::vector<std::string>{"0.3.1"});
}

TEST(UpdateCycle, APromptForAnEmptySlotShowsNothing) {
  Fakes fakes;
  show_restart_prompt(fakes.services());
  // Even a yes installs nothing when there is no update to take.
  on_prompt_answer(fakes.services(), true);
  EXPECT_TRUE(fakes.prompts.empty());
  EXPECT_TRUE(fakes.installed.empty());
}

TEST(UpdateLoop, WaitsTwentySecondsThenSixHoursBetweenCycles) {
  struct RecordingClock final : Clock {
    std::vector<std::chrono::seconds> sleeps;
    std::vector<int> checks_at_sleep;
    const int* checks = nullptr;
    // Returning false ends the loop. The fourth wait does so, which leaves three complete cycles
    // between the waits.
    bool sleep_for(std::chrono::seconds duration) override {
      sleeps.push_back(duration);
      checks_at_sleep.push_back(*checks);
      return sleeps.size() < 4;
    }
  };
  // The default check offers nothing, so the slot stays empty and each cycle checks again. With an
  // offer, the count would stop at one.
  Fakes fakes;
  RecordingClock clock;
  // Must be set before the loop starts, as the first wait already reads through it.
  clock.checks = &fakes.checks;
  run_update_loop(fakes.services(), clock);
  using std::chrono::seconds;
  EXPECT_EQ(clock.sleeps, (std::vector<seconds>{seconds(20), seconds(21600), seconds(21600), seconds(21600)}));
  // The first check comes after the first wait, then one per interval.
  EXPECT_EQ(clock.checks_at_sleep, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace veskor::updates

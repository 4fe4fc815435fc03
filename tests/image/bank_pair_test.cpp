// The bank pair under concurrent compiles and under kills at random moments:
// real cf40710-cli processes on one project.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include "image/bank_compiler.h"
#include "image_fixture.h"
#include "support/temp_dir.h"

using image_test::full_row;
using image_test::par_gen;
using image_test::Project;
using image_test::rules;
using testing_support::run_capture;
using testing_support::write_bytes;

namespace {

namespace fs = std::filesystem;

const std::string kCli = CF_CLI_PATH;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Two rule sets whose banks cannot be mixed unnoticed: 2 connections of 8
// input bytes, or 5 of 3 (a mixed pair has a count that does not match the
// used slots or totals that do not match them).
std::string variant(int v) {
  std::vector<std::string> rows;
  for (int i = 0; i < (v ? 5 : 2); ++i) rows.push_back(full_row({{"Num_Input", v ? "3" : "8"}}));
  return rules(rows);
}

TEST(CliInspect, PairFromTwoCompilesFailsWithExitStatusOne) {
  Project a, b;
  a.rules(variant(0));
  b.rules(variant(1));
  std::string out;
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(a.dir()), out), 0) << out;
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(b.dir()), out), 0) << out;
  write_bytes(a.bank2(), testing_support::read_bytes(b.bank2()));
  EXPECT_EQ(run_capture(kCli + " inspect " + quoted(a.dir()) + " 2>&1", out), 1);
  EXPECT_TRUE(has(out, "mismatch: ")) << out;
  EXPECT_TRUE(has(out, "cf40710-cli: bank 1 and bank 2 do not belong together")) << out;
}

TEST(CliInspect, MarkerOfAnInterruptedCompileIsFoundAndTheNextCompileResolvesIt) {
  Project p;
  p.rules(variant(0));
  std::string out;
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(p.dir()), out), 0) << out;
  // What a compile killed between the two replacements leaves: a filled marker.
  write_bytes(p.dir() / "bin" / image::kPairMarkerFileName, "bank1.bin\nbank2.bin\n");
  EXPECT_EQ(image::bank_pair_state(p.dir()), common::SetState::Interrupted);
  EXPECT_EQ(run_capture(kCli + " inspect " + quoted(p.dir()) + " 2>&1 >/dev/null", out), 1);
  EXPECT_TRUE(has(out, "a compile was interrupted while it replaced the bank files")) << out;
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(p.dir()) + " 2>&1", out), 0) << out;
  EXPECT_TRUE(has(out, "an interrupted compile had left bank files that may not belong together"))
      << out;
  EXPECT_FALSE(fs::exists(p.dir() / "bin" / image::kPairMarkerFileName));
  EXPECT_EQ(run_capture(kCli + " inspect " + quoted(p.dir()), out), 0) << out;

  // An empty marker: its writer died before it replaced anything.
  write_bytes(p.dir() / "bin" / image::kPairMarkerFileName, "");
  EXPECT_EQ(image::bank_pair_state(p.dir()), common::SetState::Complete);
  EXPECT_EQ(run_capture(kCli + " inspect " + quoted(p.dir()), out), 0) << out;
}

#ifndef _WIN32
using testing_support::spawn_shell;
using testing_support::wait_exit;

TEST(BankPair, TwoCompilesOfOneProjectAtOnceBothSucceed) {
  Project p;
  p.params(par_gen({}));
  p.rules(variant(1));
  const std::string compile = "exec " + kCli + " compile " + quoted(p.dir()) + " >/dev/null 2>&1";
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int one = spawn_shell(compile), two = spawn_shell(compile);
    EXPECT_EQ(wait_exit(one), 0);
    EXPECT_EQ(wait_exit(two), 0);
    std::string out;
    ASSERT_EQ(run_capture(kCli + " inspect " + quoted(p.dir()) + " 2>&1", out), 0) << out;
  }
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(p.dir() / "bin")) ++entries;
  EXPECT_EQ(entries, 2) << "temporary or marker left behind";
}

// Compiles of alternating rule sets, each killed at a random moment of its
// run. After every kill the pair on disk is one compile's, or the marker says
// that it may not be, and the next compile resolves that.
TEST(BankPair, KilledCompilesNeverLeaveAnUnnoticedMixedPair) {
  Project p;
  p.params(par_gen({}));
  std::mt19937 rng(std::random_device{}());
  // How long one compile takes here, so that the kills land across its run.
  const auto start = std::chrono::steady_clock::now();
  std::string out;
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(p.dir()), out), 0) << out;
  const auto one_run = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::uniform_int_distribution<long> delay(0, std::max<long>(1000, one_run.count() * 3 / 2));
  int interrupted = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    p.rules(variant(round % 2));
    const int pid =
        spawn_shell("exec " + kCli + " compile " + quoted(p.dir()) + " >/dev/null 2>&1");
    ::usleep(static_cast<useconds_t>(delay(rng)));
    ::kill(pid, SIGKILL);
    wait_exit(pid);
    const int status = run_capture(kCli + " inspect " + quoted(p.dir()) + " 2>&1", out);
    if (image::bank_pair_state(p.dir()) == common::SetState::Interrupted) {
      ++interrupted;
      EXPECT_EQ(status, 1) << out;
      EXPECT_TRUE(has(out, "a compile was interrupted")) << out;
      ASSERT_EQ(run_capture(kCli + " compile " + quoted(p.dir()) + " 2>&1", out), 0) << out;
      EXPECT_EQ(run_capture(kCli + " inspect " + quoted(p.dir()) + " 2>&1", out), 0) << out;
    } else {
      EXPECT_EQ(status, 0) << out;
      EXPECT_FALSE(has(out, "mismatch")) << out;
    }
  }
  std::cout << "kills that left a marked pair: " << interrupted << " of 40\n";
}
#endif

}  // namespace

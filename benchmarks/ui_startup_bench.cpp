// Start-up cost: creating the main window and every other window, offscreen,
// next to creating one bare QMainWindow the same way. The ratio of the two
// must not grow as dialogs are added: dialogs exist from the start but build
// their widgets at their first showing. BM_AllWindows reports the number of
// windows created as the counter "windows".
//
// BM_ProcessStartToShownWindow measures what a user waits for: from starting
// a process to its first shown window, for a process that creates every
// window of the program (the module dialogs included) and for one that shows
// a bare QMainWindow. Both are this program, started again with --startup-child
// (it shows the window, lets the event loop run once and exits). The counter
// "ratio" is all-windows time over bare time; the target is at most 1.5.
// "cpu_ratio" compares the children's CPU time, which a busy machine disturbs less.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include <QApplication>
#include <QMainWindow>
#include <cstdlib>
#include <filesystem>

#include "bench_support.h"
#include "common/messages.h"
#include "shell/AppWindows.h"
#include "shell/TFZozevorideeFirmWare.h"
#include "app/UiKit.h"
#include "support/recording_messenger.h"

namespace {

std::filesystem::path program_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "cf40710-startup-bench";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void BM_BareMainWindow(benchmark::State& state) {
  for (auto _ : state) {
    QMainWindow w;
    w.setWindowTitle("x");
    benchmark::DoNotOptimize(&w);
  }
}
BENCHMARK(BM_BareMainWindow)->Unit(benchmark::kMicrosecond);

void BM_AllWindows(benchmark::State& state) {
  common::RecordingMessenger messenger;
  bench::NoFileDialogs dialogs;
  for (auto _ : state) {
    app::AppState app_state;
    ui::AppContext ctx{app_state, messenger, dialogs, [](const std::string&) {}};
    ui::AppWindows windows(ctx, program_dir());
    benchmark::DoNotOptimize(&windows);
    state.counters["windows"] = static_cast<double>(QApplication::topLevelWidgets().size());
  }
}
BENCHMARK(BM_AllWindows)->Unit(benchmark::kMicrosecond);

extern "C" char** environ;

struct ChildTimes {
  double wall = -1;  // seconds from spawn to exit
  double cpu = 0;    // the child's user + system seconds (steadier on a busy machine)
};

// Starts this program in child mode and waits for it; wall < 0 when the child failed.
ChildTimes time_child(const char* mode) {
  ChildTimes times;
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return times;
  self.resize(static_cast<std::size_t>(n));
  std::string arg = std::string("--startup-child=") + mode;
  char* argv[] = {self.data(), arg.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return times;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return times;
  times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  times.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return times;
}

void BM_ProcessStartToShownWindow(benchmark::State& state) {
  double bare = 0, all = 0, bare_cpu = 0, all_cpu = 0;
  for (auto _ : state) {
    const ChildTimes b = time_child("bare");
    const ChildTimes a = time_child("all");
    if (b.wall < 0 || a.wall < 0) {
      state.SkipWithError("child process failed");
      return;
    }
    bare += b.wall;
    all += a.wall;
    bare_cpu += b.cpu;
    all_cpu += a.cpu;
    state.SetIterationTime(a.wall);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / runs * 1000.0;
  state.counters["all_windows_ms"] = all / runs * 1000.0;
  state.counters["ratio"] = all / bare;
  state.counters["cpu_ratio"] = bare_cpu > 0 ? all_cpu / bare_cpu : 0;
}
BENCHMARK(BM_ProcessStartToShownWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Child mode: show the first window and exit once it has been shown.
int run_child(const char* mode, int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (std::strcmp(mode, "bare") == 0) {
    QMainWindow w;
    w.setWindowTitle("x");
    w.show();
    QApplication::processEvents();
    return w.isVisible() ? 0 : 1;
  }
  ui::install_application_style(app);
  common::RecordingMessenger messenger;
  bench::NoFileDialogs dialogs;
  app::AppState app_state;
  ui::AppContext ctx{app_state, messenger, dialogs, [](const std::string&) {}};
  ui::AppWindows windows(ctx, program_dir());
  QWidget* main = windows.main.get();
  main->show();
  QApplication::processEvents();
  return main->isVisible() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* kChild = "--startup-child=";
  if (argc > 1 && std::strncmp(argv[1], kChild, std::strlen(kChild)) == 0)
    return run_child(argv[1] + std::strlen(kChild), argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ui::install_application_style(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(program_dir());
  return 0;
}

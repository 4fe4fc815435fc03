// Start-up cost: creating the main window and every other window, offscreen,
// next to creating one bare QMainWindow the same way. The ratio of the two
// must not grow as dialogs are added: dialogs exist from the start but build
// their widgets at their first showing. BM_AllWindows reports the number of
// windows created as the counter "windows".
//
// The other benchmarks compare whole processes: this program started again
// with --startup-child=all (creates every window of the program, the module
// dialogs included, shows the main window, lets the event loop run once and
// exits) against --startup-child=bare (the same with one bare QMainWindow).
// Each prints the ratio all/bare; the targets are at most 1.2 for the first
// shown window and the instructions and at most 1.25 for the idle memory.
//  - BM_ProcessStartToShownWindow: wall time from spawn to exit, as the median
//    of alternated runs ("ratio"); "cpu_ratio" compares the children's CPU
//    time, which a busy machine disturbs less; "rss_ratio" compares the
//    resident memory each child reports once its window has been shown.
//  - BM_StartupInstructions: instructions of each child counted by callgrind
//    ("instr_ratio"), repeatable whatever the load; skipped without valgrind.
// The three ratios are printed again as one line at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

struct ChildRun {
  double wall = -1;   // seconds from spawn to exit; < 0 when the child failed
  double cpu = 0;     // the child's user + system seconds
  double rss_kb = 0;  // resident memory the child reports after showing its window
  std::string err;    // what the child wrote to standard error
};

std::string self_path() {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  self.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return self;
}

std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return out;
}

// Runs `argv` with its standard output and error captured and waits for it.
ChildRun run_process(std::vector<std::string> args) {
  ChildRun run;
  int out[2], err[2];
  if (pipe(out) != 0) return run;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  // The child writes little: reading the output after the other cannot block it.
  const std::string text = read_all(out[0]);
  run.err = read_all(err[0]);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return run;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::sscanf(text.c_str(), "rss_kb %lf", &run.rss_kb);
  return run;
}

ChildRun time_child(const char* mode) {
  return run_process({self_path(), std::string("--startup-child=") + mode});
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The three ratios, printed together once the benchmarks have run.
std::optional<double> g_window_ratio, g_cpu_ratio, g_rss_ratio, g_instr_ratio;

void BM_ProcessStartToShownWindow(benchmark::State& state) {
  std::vector<double> bare, all, bare_cpu, all_cpu, bare_rss, all_rss, ratio, cpu_ratio, rss_ratio;
  for (auto _ : state) {
    const ChildRun b = time_child("bare");
    const ChildRun a = time_child("all");
    if (b.wall < 0 || a.wall < 0 || b.rss_kb <= 0 || a.rss_kb <= 0 || b.cpu <= 0) {
      state.SkipWithError("child process failed");
      return;
    }
    bare.push_back(b.wall);
    all.push_back(a.wall);
    bare_cpu.push_back(b.cpu);
    all_cpu.push_back(a.cpu);
    bare_rss.push_back(b.rss_kb);
    all_rss.push_back(a.rss_kb);
    // Each pair ran back to back, so their ratio sees the same machine load.
    ratio.push_back(a.wall / b.wall);
    cpu_ratio.push_back(a.cpu / b.cpu);
    rss_ratio.push_back(a.rss_kb / b.rss_kb);
    state.SetIterationTime(a.wall);
  }
  state.counters["bare_ms"] = median(bare) * 1000.0;
  state.counters["all_windows_ms"] = median(all) * 1000.0;
  state.counters["ratio"] = median(ratio);
  state.counters["cpu_ratio"] = median(cpu_ratio);
  state.counters["bare_rss_mb"] = median(bare_rss) / 1024.0;
  state.counters["all_rss_mb"] = median(all_rss) / 1024.0;
  state.counters["rss_ratio"] = median(rss_ratio);
  g_window_ratio = median(ratio);
  g_cpu_ratio = median(cpu_ratio);
  g_rss_ratio = median(rss_ratio);
}
BENCHMARK(BM_ProcessStartToShownWindow)
    ->UseManualTime()
    ->Iterations(11)
    ->Unit(benchmark::kMillisecond);

// Instructions of one child run under callgrind; 0 when that failed.
double count_instructions(const char* mode) {
  const ChildRun r = run_process({"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                  self_path(), std::string("--startup-child=") + mode});
  const std::size_t at = r.err.find("Collected : ");
  if (r.wall < 0 || at == std::string::npos) return 0;
  return std::strtod(r.err.c_str() + at + std::strlen("Collected : "), nullptr);
}

void BM_StartupInstructions(benchmark::State& state) {
  double bare = 0, all = 0;
  for (auto _ : state) {
    bare = count_instructions("bare");
    all = count_instructions("all");
  }
  if (bare <= 0 || all <= 0) {
    state.SkipWithError("valgrind --tool=callgrind is not available or the child failed");
    return;
  }
  state.counters["bare_instructions"] = bare;
  state.counters["all_instructions"] = all;
  state.counters["instr_ratio"] = all / bare;
  g_instr_ratio = all / bare;
}
BENCHMARK(BM_StartupInstructions)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory of this process in kB, as the kernel counts it now.
long resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// Child mode: show the first window, let the event loop run once, report the
// resident memory and exit.
int run_child(const char* mode, int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (std::strcmp(mode, "bare") == 0) {
    QMainWindow w;
    w.setWindowTitle("x");
    w.show();
    QApplication::processEvents();
    std::printf("rss_kb %ld\n", resident_kb());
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
  std::printf("rss_kb %ld\n", resident_kb());
  return main->isVisible() ? 0 : 1;
}

void print_ratios() {
  auto show = [](const std::optional<double>& r) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", r ? *r : 0.0);
    return r ? std::string(buf) : std::string("n/a");
  };
  std::printf(
      "start-up against a bare QMainWindow: first shown window %s (cpu %s), instructions %s, "
      "idle RSS %s\n",
      show(g_window_ratio).c_str(), show(g_cpu_ratio).c_str(), show(g_instr_ratio).c_str(),
      show(g_rss_ratio).c_str());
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
  print_ratios();
  std::filesystem::remove_all(program_dir());
  return 0;
}

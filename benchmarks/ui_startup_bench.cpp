// Start-up cost: creating the main window and every other window, offscreen,
// next to creating one bare QMainWindow the same way. The ratio of the two
// must not grow as dialogs are added.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <cstdlib>
#include <filesystem>

#include "common/messages.h"
#include "shell/AppWindows.h"
#include "common/UiKit.h"

namespace {

class NoFileDialogs : public common::FileDialogs {
 public:
  std::optional<std::string> open_file(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> save_file(const std::string&, const std::string&, const std::string&,
                                       const std::string&) override {
    return std::nullopt;
  }
};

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
  NoFileDialogs dialogs;
  for (auto _ : state) {
    shell::AppState app_state;
    ui::AppContext ctx{app_state, messenger, dialogs, [](const std::string&) {}};
    ui::AppWindows windows(ctx, program_dir());
    benchmark::DoNotOptimize(&windows);
  }
}
BENCHMARK(BM_AllWindows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ui::install_application_style(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(program_dir());
  return 0;
}

// The largest table of the program: the BACnet dialog with 2 x 2000 rows.
// Opening on a full file (reset, load, show) and OK's validation and save of
// the most rules it accepts (2000 in both tables together).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "app/UiKit.h"
#include "common/messages.h"
#include "modules/TFBACnetSlaveSetAccess.h"
#include "modules/bacnet_rules.h"
#include "support/recording_messenger.h"

namespace {

// Writes a BACnet file with `rows` rules in each table.
void write_file(const std::filesystem::path& dir, int rows) {
  // The rules are built through the module's own model and saved by it, so the file has the layout
  // the dialog loads.
  modules::ModuleRules m(modules::bacnet_module());
  m.reset_and_prepare(dir);
  for (int t = 0; t < 2; ++t)
    for (int r = 1; r <= rows; ++r) {
      // r % 1549 keeps the value in 0..1548, so from row 1549 on the values repeat, and row 1550
      // gets "1".
      const std::string n = std::to_string(r % 1549);
      // Seven cells per rule fill columns 1 to 7, and the two tables differ only in the first
      // cell.
      const char* cells[] = {
          t == 0 ? "Analog Input" : "Analog Out", "62", n.c_str(), "", "1", "N", "object"};
      for (int c = 0; c < 7; ++c) m.table(t).set_cell(r, c + 1, cells[c]);
    }
  m.save(dir);
}

struct Setup {
  std::filesystem::path dir;
  common::RecordingMessenger messenger;
  bench::NoFileDialogs dialogs;
  app::AppState app_state;
  // The last argument is a callback that ignores the string it receives.
  ui::AppContext ctx{app_state, messenger, dialogs, [](const std::string&) {}};
  // The directory has a fixed name under the temp directory, so a leftover one is reused and its
  // file overwritten.
  explicit Setup(const char* name, int rows) : dir(std::filesystem::temp_directory_path() / name) {
    std::filesystem::create_directories(dir);
    write_file(dir, rows);
    app_state.Active_Project_Dir = dir;
  }
  ~Setup() { std::filesystem::remove_all(dir); }
};

void BM_BacnetOpenFull(benchmark::State& state) {
  // 2000 rows in each table fill both tables.
  Setup s("cf40710-bacnet-open-bench", 2000);
  ui::TFBACnetSlaveSetAccess dialog(s.ctx);
  for (auto _ : state) {
    // FormShow loads the file on every iteration, and a false result stops the run.
    if (!dialog.FormShow()) {
      state.SkipWithError("file not loaded");
      break;
    }
    dialog.show();
    // processEvents lets the dialog lay out and paint inside the timed part.
    QApplication::processEvents();  // laid out and painted
    // Hiding runs untimed so that each iteration shows the dialog again from hidden.
    state.PauseTiming();
    dialog.hide();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetLabel("2 x " + std::to_string(dialog.rules().saved_rows(0)) + " rules");
}
BENCHMARK(BM_BacnetOpenFull)->Unit(benchmark::kMillisecond);

void BM_BacnetOkValidateAndSave(benchmark::State& state) {
  // 1000 rows per table gives 2000 rules in both tables together.
  Setup s("cf40710-bacnet-ok-bench", 1000);
  ui::TFBACnetSlaveSetAccess dialog(s.ctx);
  if (!dialog.FormShow()) {
    state.SkipWithError("file not loaded");
    return;
  }
  for (auto _ : state) {
    // Each iteration validates and saves the same loaded rules into the same directory.
    const auto result = dialog.rules().Btn_OKClick(s.dir, s.messenger, s.app_state.Lang_Table);
    if (result != modules::OkResult::Saved) {
      state.SkipWithError("not saved");
      break;
    }
  }
  state.SetLabel(std::to_string(dialog.rules().saved_rows(0) + dialog.rules().saved_rows(1)) +
                 " rules in 2 x " + std::to_string(dialog.rules().table(0).rule_count()) + " rows");
}
BENCHMARK(BM_BacnetOkValidateAndSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps any QT_QPA_PLATFORM already set, and otherwise Qt runs offscreen without a
  // display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The QApplication must exist before any widget is created, so it is built before the benchmarks
  // run.
  QApplication app(argc, argv);
  ui::install_application_style(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

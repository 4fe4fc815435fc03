// Opening (reset and load) and validating a module dialog whose file holds
// full tables: the CAN dialogs (512 rules), SNMP (2 x 256) and KNX (1024).
// Reported per module with its table size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "app/UiKit.h"
#include "common/messages.h"
#include "modules/ModuleDialog.h"
#include "modules/can_rules.h"
#include "modules/knx_rules.h"
#include "modules/module_registry.h"
#include "modules/snmp_rules.h"
#include "support/recording_messenger.h"

namespace {

// Cells 1.. of rule r (valid, keys and descriptions distinct).
std::vector<std::string> rule(const std::string& module, int t, int r) {
  // Each rule uses its own number in its key and description cells, so no two rules collide.
  const std::string n = std::to_string(r);
  if (module == "can-receive")
    return {"Y", n, "2.0B (29 bits)", "8", "100", n, n, n, n, n, n, n, n, "frame " + n};
  if (module == "can-transmit")
    return {"Y", n, "2.0B (29 bits)", "8", "Y", "N", "Y", "100", n, n, n, n, n, n,
            n,   n, "frame " + n};
  // The SNMP tables have different columns, with 14 cells for table 0 and 9 for any other table.
  if (module == "snmp" && t == 0)
    return {"Y", "Public", "Int", "N",     "N",        "Y",    "1000",
            n,   "0",      "16",  "r" + n, "10.0.0.1", "None", "m"};
  if (module == "snmp") return {"Y", "Private", "Int", n, "0", "16", "w" + n, "None", "m"};
  // Any other module name falls through to this layout, where r % 256 and r % 32 keep the parts in
  // 0..255 and 0..31, so r = 300 gives "1.1.44" and "12/1/44".
  return {"Y",
          "1.1." + std::to_string(r % 256),
          std::to_string(r % 32) + "/1/" + std::to_string(r % 256),
          "Write",
          "Normal",
          "None",
          "N",
          "N",
          "N",
          "Y",
          "Y",
          "100",
          std::to_string(r),
          "No",
          "1",
          "m"};
}

// The modules measured here, by command-line name.
const char* const kBenchModules[] = {"can-receive", "can-transmit", "snmp", "knx"};

void BM_OpenAndValidateModule(benchmark::State& state) {
  // DenseRange(0, 3) makes state.range(0) an index into the four names of kBenchModules.
  const modules::ModuleDesc& desc = *modules::find_module(kBenchModules[state.range(0)]);
  const auto dir =
      std::filesystem::temp_directory_path() / ("cf40710-module-bench-" + desc.cli_name);
  std::filesystem::create_directories(dir);
  {
    // The scope ends the model that writes the file before the dialog loads it.
    modules::ModuleRules full(desc);
    full.reset_and_prepare(dir);
    // Every table is filled up to its rule_count, so the file holds full tables.
    for (int t = 0; t < full.table_count(); ++t)
      for (int r = 1; r <= full.table(t).rule_count(); ++r) {
        const auto cells = rule(desc.cli_name, t, r);
        for (std::size_t c = 0; c < cells.size(); ++c)
          full.table(t).set_cell(r, static_cast<int>(c) + 1, cells[c]);
      }
    // A true result from Controllo_dati means validation failed, so the generated rules are
    // rejected and the run stops before anything is timed.
    if (full.Controllo_dati()) {
      state.SkipWithError("benchmark rules do not validate");
      return;
    }
    full.save(dir);
  }
  common::RecordingMessenger messenger;
  bench::NoFileDialogs dialogs;
  app::AppState app_state;
  app_state.Active_Project_Dir = dir;
  ui::AppContext ctx{app_state, messenger, dialogs, [](const std::string&) {}};
  ui::ModuleDialog dialog(ctx, desc);
  int rules = 0;
  for (auto _ : state) {
    // Each iteration reopens the dialog, which reloads the file, and then validates the loaded
    // rules.
    if (!dialog.FormShow()) {
      state.SkipWithError("module file not loaded");
      break;
    }
    const bool ok = !dialog.rules().Controllo_dati();
    benchmark::DoNotOptimize(ok);
    // The count is rebuilt from saved_rows on every iteration, so after the loop it holds the last
    // opening's total.
    rules = 0;
    for (int t = 0; t < dialog.table_count(); ++t) rules += dialog.rules().saved_rows(t);
  }
  std::string label = desc.dialog_class;
  // The label is the dialog class followed by each table's size, joined by " x " after the first,
  // so two tables of 256 add " 256 x 256".
  for (int t = 0; t < dialog.table_count(); ++t)
    label += (t ? " x " : " ") + std::to_string(dialog.rules().table(t).rule_count());
  state.SetLabel(label);
  // Iterations times rules gives the rules loaded and validated per second.
  state.SetItemsProcessed(state.iterations() * rules);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenAndValidateModule)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Creating a module dialog (FormCreate): what each module adds to start-up.
void BM_CreateModuleDialog(benchmark::State& state) {
  // module_table is indexed directly, and DenseRange(0, 8) covers its first nine entries.
  const modules::ModuleDesc& desc =
      *modules::module_table()[static_cast<std::size_t>(state.range(0))];
  common::RecordingMessenger messenger;
  bench::NoFileDialogs dialogs;
  app::AppState app_state;
  ui::AppContext ctx{app_state, messenger, dialogs, [](const std::string&) {}};
  for (auto _ : state) {
    // The dialog is built and destroyed within each iteration, so the time includes both.
    ui::ModuleDialog dialog(ctx, desc);
    benchmark::DoNotOptimize(&dialog);
  }
  state.SetLabel(desc.dialog_class);
}
BENCHMARK(BM_CreateModuleDialog)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ui::install_application_style(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

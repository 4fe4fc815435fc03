// Cost of a table dialog's grid: two rule tables (the two pages of a module
// dialog) of N rows each get their model and view, are filled from their
// file's row elements and shown. Model/view reads cells on demand, so the cost
// should barely grow with N.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>

#include "lang/lang_table.h"
#include "rules/RuleTableModel.h"
#include "rules/RuleTableView.h"
#include "rules/rule_table.h"
#include "app/UiKit.h"

namespace {

rules::TableSpec module_spec(int rows) {
  rules::TableSpec t;
  t.rule_rows = rows;
  t.enable_column = true;
  t.key_column = 2;
  auto add = [&t](rules::EditorKind kind, const char* attribute, bool hidden = false) {
    rules::ColumnSpec c;
    c.kind = kind;
    c.attribute = attribute;
    c.hidden = hidden;
    c.width = 80;
    t.columns.push_back(c);
  };
  add(rules::EditorKind::RowNumber, "");
  add(rules::EditorKind::CheckBox, "Enable");
  for (const char* a : {"Object", "Instance", "Address", "Size", "Scale", "Offset"})
    add(rules::EditorKind::Text, a);
  add(rules::EditorKind::FixedList, "Type");
  add(rules::EditorKind::EditableList, "Unit");
  add(rules::EditorKind::PositionList, "Position");
  add(rules::EditorKind::Text, "Description");
  add(rules::EditorKind::Text, "Reserved", true);
  t.columns[8].items = {"Bool", "Int", "Real"};
  t.columns[9].items = {"None"};
  return t;
}

// A file section with one row element per rule, every attribute set.
void build_rows(pugi::xml_node parent, int rows) {
  for (int r = 1; r <= rows; ++r) {
    pugi::xml_node e = parent.append_child("row");
    const std::string n = std::to_string(r);
    for (const char* a : {"Enable", "Object", "Instance", "Address", "Size", "Scale", "Offset",
                          "Type", "Unit", "Position", "Description", "Reserved"})
      e.append_attribute(a).set_value((std::string(a) + n).c_str());
  }
}

struct Page {
  rules::RuleTable table;
  ui::RuleTableModel model;
  ui::RuleTableView view;
  Page(const rules::TableSpec& schema, const lang::LangTable& lang)
      : table(schema), model(table, lang) {
    view.set_rule_model(&model);
    view.resize(1100, 300);
  }
};

// Creating both grids and filling them from their file sections, as a module
// dialog does at creation and at every opening.
void BM_CreateAndFill(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const rules::TableSpec schema = module_spec(rows);
  lang::LangTable lang;
  pugi::xml_document doc;
  pugi::xml_node read = doc.append_child("Read");
  pugi::xml_node write = doc.append_child("Write");
  build_rows(read, rows);
  build_rows(write, rows);
  for (auto _ : state) {
    Page a(schema, lang), b(schema, lang);
    a.table.apply_language(lang);
    b.table.apply_language(lang);
    a.table.reset();
    b.table.reset();
    a.table.load_row_elements(read);
    b.table.load_row_elements(write);
    a.model.refresh();
    b.model.refresh();
    benchmark::DoNotOptimize(a.model.rowCount() + b.model.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * 2 * rows);
  state.SetLabel("rows of both tables");
}
BENCHMARK(BM_CreateAndFill)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same, then both grids laid out and painted once (what showing costs).
void BM_CreateFillAndPaint(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const rules::TableSpec schema = module_spec(rows);
  lang::LangTable lang;
  pugi::xml_document doc;
  build_rows(doc.append_child("Read"), rows);
  const pugi::xml_node read = doc.first_child();
  for (auto _ : state) {
    Page a(schema, lang), b(schema, lang);
    for (Page* p : {&a, &b}) {
      p->table.apply_language(lang);
      p->table.load_row_elements(read);
      p->model.refresh();
      const QPixmap shot = p->view.grab();
      benchmark::DoNotOptimize(shot.width());
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * rows);
  state.SetLabel("rows of both tables");
}
BENCHMARK(BM_CreateFillAndPaint)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Refilling grids that exist (a dialog's second opening).
void BM_Refill(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const rules::TableSpec schema = module_spec(rows);
  lang::LangTable lang;
  pugi::xml_document doc;
  build_rows(doc.append_child("Read"), rows);
  const pugi::xml_node read = doc.first_child();
  Page a(schema, lang), b(schema, lang);
  for (auto _ : state) {
    for (Page* p : {&a, &b}) {
      p->table.reset();
      p->table.load_row_elements(read);
      p->model.refresh();
    }
    benchmark::DoNotOptimize(a.table.cell(rows, 2).size());
  }
  state.SetItemsProcessed(state.iterations() * 2 * rows);
  state.SetLabel("rows of both tables");
}
BENCHMARK(BM_Refill)->Arg(2000)->Unit(benchmark::kMillisecond);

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

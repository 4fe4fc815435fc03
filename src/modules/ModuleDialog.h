#pragma once
// The one dialog of every rule-table module: the title panel, OK and Cancel,
// the row buttons with their Ctrl+Shift keys (Delete, Insert, Copy, Paste and
// the module's own), one grid or two grids on the pages of PageControl1, and
// the show / validate / save cycle of modules::ModuleRules. The named dialogs
// below are this frame with their module's description.
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/CfDialog.h"
#include "modules/module_frame.h"
#include "rules/RuleTableModel.h"
#include "rules/RuleTableView.h"

namespace ui {

class ModuleDialog : public CfDialog {
  Q_OBJECT
 public:
  ModuleDialog(AppContext& ctx, const modules::ModuleDesc& desc, QWidget* parent = nullptr);
  void Set_Lang() override;

  // Opening: without an active project, or over a module file that exists but
  // cannot be used, reports it and does not open (Rejected).
  int exec() override;

  // The tables and their models exist from the first call on (the first
  // opening at the latest), so that nine modules' tables cost nothing at start.
  modules::ModuleRules& rules() { return ensure_tables(); }
  int table_count() const { return static_cast<int>(desc_.tables.size()); }
  // The widgets, grids and page control included, are built at the first
  // opening (or the first call of these), so that creating every dialog at
  // start-up stays cheap.
  RuleTableView* grid(int t);
  RuleTableModel* grid_model(int t) {
    ensure_tables();
    return models_[static_cast<std::size_t>(t)];
  }
  QTabWidget* pages();
  // The table of the active page.
  int active_table() const;

  bool FormShow();
  void Btn_OKClick();
  void Btn_DelRowClick();
  void Btn_InsRowClick();
  void Btn_CopyRowClick();
  void Btn_PasteRowClick();

 protected:
  void build_ui() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Hooks for a module's own behaviour. The user double-clicked rule cell
  // (row, col) of table t; true when the module took the click (no cell
  // editor opens then).
  virtual bool cell_double_clicked(int /*t*/, int /*row*/, int /*col*/) { return false; }
  // The user typed or picked a new text into a cell.
  virtual void cell_edited(int /*t*/, int /*row*/, int /*col*/) {}
  // Writes a text into a rule cell as the user would, and shows it.
  void write_cell(int t, int row, int col, const QString& text);
  // The state behind the dialog; a module with calls of its own makes its own kind.
  virtual std::unique_ptr<modules::ModuleRules> make_rules() const;
  // The module's own row button `index` (of the description's extra row buttons) was clicked.
  virtual void row_button_clicked(int /*index*/) {}

 private:
  const lang::LangTable& lang() const { return ctx_.state.Lang_Table; }
  std::filesystem::path project_dir() const { return ctx_.state.Active_Project_Dir; }
  modules::ModuleRules& ensure_tables();
  void table_changed(int t);
  void commit_editors();
  void build_grids();
  void lay_out();
  void fit_minimum_size();
  QPushButton* add_row_button(const char* object_name);

  const modules::ModuleDesc& desc_;
  std::unique_ptr<modules::ModuleRules> state_;
  std::vector<RuleTableModel*> models_;
  std::vector<RuleTableView*> grids_;
  std::vector<QWidget*> page_widgets_;
  QTabWidget* PageControl1 = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
  QPushButton* Btn_DelRow = nullptr;
  QPushButton* Btn_InsRow = nullptr;
  QPushButton* Btn_CopyRow = nullptr;
  QPushButton* Btn_PasteRow = nullptr;
  // Delete, Insert, Copy, Paste, then the module's own, in their order on screen.
  std::vector<QPushButton*> row_buttons_;
  bool renumbering_ = false;
  bool grids_built_ = false;
};

// CAN frames the converter receives.
class TFReceiveCAN : public ModuleDialog {
 public:
  explicit TFReceiveCAN(AppContext& ctx, QWidget* parent = nullptr);
};
// CAN frames the converter sends.
class TFTransmitCAN : public ModuleDialog {
 public:
  explicit TFTransmitCAN(AppContext& ctx, QWidget* parent = nullptr);
};
// SNMP agent access.
class TFSNMP_Trap_Access : public ModuleDialog {
 public:
  explicit TFSNMP_Trap_Access(AppContext& ctx, QWidget* parent = nullptr);
};
// KNX access.
class TFKNXAccess : public ModuleDialog {
 public:
  explicit TFKNXAccess(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace ui

#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "modules/ModuleDialog.h"
#include "modules/ethernetip_rules.h"

namespace ui {

class TFEtherNEtIP_EDS;

// The EtherNet/IP connection table of the active project: ten connections
// edited in a grid, checked and written to EtherNetIP_Master_Rules.xml. The
// module frame with one row button of its own, Import EDS.
class TFEtherNetIP_Master_Access : public ModuleDialog {
  Q_OBJECT
 public:
  explicit TFEtherNetIP_Master_Access(AppContext& ctx, QWidget* parent = nullptr);
  ~TFEtherNetIP_Master_Access() override;
  void Set_Lang() override;

  // The EDS chooser that Import EDS opens (the program's single instance).
  // Without one, the dialog makes its own on first use.
  void set_eds_chooser(TFEtherNEtIP_EDS* chooser) { eds_ = chooser; }

  rules::EtherNetIPRules& rules() {
    return static_cast<rules::EtherNetIPRules&>(ModuleDialog::rules());
  }
  using ModuleDialog::grid;
  RuleTableView* grid() { return grid(0); }
  using ModuleDialog::grid_model;
  RuleTableModel* grid_model() { return grid_model(0); }

  void Btn_Import_EDSClick();

 protected:
  std::unique_ptr<modules::ModuleRules> make_rules() const override;
  void row_button_clicked(int index) override;

 private:
  TFEtherNEtIP_EDS* eds_ = nullptr;
  std::unique_ptr<TFEtherNEtIP_EDS> own_eds_;
  std::string last_eds_dir_;  // where the last EDS file was picked, for the next pick
};

}  // namespace ui

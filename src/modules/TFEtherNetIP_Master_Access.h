#pragma once
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <string>

#include "rules/RuleTableModel.h"
#include "rules/RuleTableView.h"
#include "modules/ethernetip_rules.h"
#include "app/CfDialog.h"

namespace ui {

class TFEtherNEtIP_EDS;

// The EtherNet/IP connection table of the active project: ten connections
// edited in a grid, checked and written to EtherNetIP_Master_Rules.xml.
class TFEtherNetIP_Master_Access : public CfDialog {
  Q_OBJECT
 public:
  explicit TFEtherNetIP_Master_Access(AppContext& ctx, QWidget* parent = nullptr);
  ~TFEtherNetIP_Master_Access() override;
  void Set_Lang() override;

  // The EDS chooser that Import EDS opens (the program's single instance).
  // Without one, the dialog makes its own on first use.
  void set_eds_chooser(TFEtherNEtIP_EDS* chooser) { eds_ = chooser; }

  // Opening: loads the project's rules file. Without an active project, or
  // with a file that exists but cannot be used, it reports that and does not
  // open (Rejected); otherwise runs the dialog.
  int exec() override;

  rules::EtherNetIPRules& rules() { return rules_; }
  RuleTableView* grid() {
    ensure_built();
    return ACG_EtherNetIP_Master;
  }
  RuleTableModel* grid_model() const { return model_; }

  // Loads the file into the table; false (message shown) when no project is
  // active or its file is unusable.
  bool FormShow();
  // OK: validate, save, close on success.
  void Btn_OKClick();
  void Btn_DelRowClick();
  void Btn_InsRowClick();
  void Btn_CopyRowClick();
  void Btn_PasteRowClick();
  void Btn_Import_EDSClick();

 protected:
  void build_ui() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const lang::LangTable& lang() const { return ctx_.state.Lang_Table; }
  void table_changed();

  rules::EtherNetIPRules rules_;
  RuleTableModel* model_ = nullptr;
  RuleTableView* ACG_EtherNetIP_Master = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
  QPushButton* Btn_DelRow = nullptr;
  QPushButton* Btn_InsRow = nullptr;
  QPushButton* Btn_CopyRow = nullptr;
  QPushButton* Btn_PasteRow = nullptr;
  QPushButton* Btn_Import_EDS = nullptr;
  TFEtherNEtIP_EDS* eds_ = nullptr;
  std::unique_ptr<TFEtherNEtIP_EDS> own_eds_;
  std::string last_eds_dir_;  // where the last EDS file was picked, for the next pick
};

}  // namespace ui

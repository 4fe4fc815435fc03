#include "modules/TFEtherNetIP_Master_Access.h"

#include "rules/TFEtherNEtIP_EDS.h"

namespace ui {

namespace {

constexpr const char* kEdsFilter = "EtherNet/IP EDS (*.eds)|*.eds";
constexpr int kEntryImportEds = 859;  // the button's caption, also the file dialog's title

}  // namespace

TFEtherNetIP_Master_Access::TFEtherNetIP_Master_Access(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::ethernetip_module(), parent) {}

TFEtherNetIP_Master_Access::~TFEtherNetIP_Master_Access() = default;

std::unique_ptr<modules::ModuleRules> TFEtherNetIP_Master_Access::make_rules() const {
  return std::make_unique<rules::EtherNetIPRules>();
}

void TFEtherNetIP_Master_Access::Set_Lang() {
  ModuleDialog::Set_Lang();
  if (own_eds_) own_eds_->Set_Lang();
}

void TFEtherNetIP_Master_Access::row_button_clicked(int /*index*/) { Btn_Import_EDSClick(); }

void TFEtherNetIP_Master_Access::Btn_Import_EDSClick() {
  grid()->commit_open_editor();
  // No row could take the connection: say so before the user picks a file.
  if (!rules::ethernetip_first_free_row(rules().table())) {
    ctx_.messenger.error(ctx_.state.text(rules::kEtherNetIPNoFreeRowEntry));
    return;
  }
  const std::string start_dir =
      last_eds_dir_.empty() ? ctx_.state.Dir_Program.string() : last_eds_dir_;
  const std::optional<std::string> file =
      ctx_.file_dialogs.open_file(ctx_.state.text(kEntryImportEds), start_dir, kEdsFilter);
  if (!file || file->empty()) return;
  last_eds_dir_ = std::filesystem::path(*file).parent_path().string();
  if (!eds_) {
    own_eds_ = std::make_unique<TFEtherNEtIP_EDS>(ctx_, this);
    eds_ = own_eds_.get();
  }
  const std::optional<rules::EdsConnectionTexts> connection = eds_->choose(*file);
  if (!connection) return;
  const std::optional<int> row = rules::import_eds_connection(rules().table(), *connection);
  if (!row) return;  // every row is taken: nothing happens
  grid_model()->refresh_rows(*row, *row);
  // The address, areas and poll time are left for the user: start there.
  grid()->go_to(*row, rules::kColIPAddress);
}

}  // namespace ui

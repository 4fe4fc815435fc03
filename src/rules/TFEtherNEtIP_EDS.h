#pragma once
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <vector>

#include "rules/RuleTableModel.h"
#include "rules/RuleTableView.h"
#include "rules/eds_decoder.h"
#include "rules/eds_connection.h"
#include "rules/rule_table.h"
#include "app/CfDialog.h"

namespace ui {

// The connection chooser: lists the connections decoded from an adapter's
// EDS file and lets the user pick one. Writes nothing.
class TFEtherNEtIP_EDS : public CfDialog {
  Q_OBJECT
 public:
  explicit TFEtherNEtIP_EDS(AppContext& ctx, QWidget* parent = nullptr);
  void Set_Lang() override;

  // Reads `eds_file`, shows the list modally and returns the picked
  // connection as the table shows it, or nothing on Cancel, the close box or
  // a file without a usable connection (message 2315 after the dialog has
  // appeared).
  std::optional<rules::EdsConnectionTexts> choose(const std::filesystem::path& eds_file);

  // The file to read at the next opening (set by choose()).
  std::filesystem::path EDS_FileName;
  // Decoded connections of the current opening, in file order.
  const std::vector<rules::TConnData>& List_Conn() const { return list_conn_; }
  // The connection of the selected row (columns 3..8 of the table).
  std::optional<rules::EdsConnectionTexts> selected_connection() const;

  // Opening: reads EDS_FileName, then runs the dialog.
  int exec() override;

  RuleTableView* grid() {
    ensure_built();
    return ACG_Conn_;
  }
  QTimer& TCloseTimer() { return close_timer_; }

 protected:
  void build_ui() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormShow();
  void ShowDatainGrid(const std::vector<rules::EdsRowTexts>& rows);
  void close_timer_fired();

  std::vector<rules::TConnData> list_conn_;
  std::string unreadable_reason_;
  rules::RuleTable table_;
  RuleTableModel* model_ = nullptr;
  RuleTableView* ACG_Conn_ = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
  QTimer close_timer_;
};

}  // namespace ui

#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <array>
#include <memory>
#include <vector>

#include "common/file_io.h"

#include "app/CfDialog.h"
#include "update/send_ping.h"
#include "update/serial_ports.h"
#include "update/updater_launch.h"

namespace ui {

// Update dialog: device address (network mode) or serial port, update options,
// reachability test and start of the updater program. Created once; the
// opener sets Form_Type and calls run() each time.
class TFBoot : public CfDialog {
  Q_OBJECT
 public:
  explicit TFBoot(AppContext& ctx, QWidget* parent = nullptr);

  // 0 = serial, 1 = network (what the main window sets), 2 = USB titles only.
  int Form_Type = 1;

  // Applies the language texts; runs on every showing and through Change_Language.
  void Set_Lang() override;

  // What the network update talks to. Members left empty keep the real ones:
  // IcmpEchoClient, SteadyClock and the shell's program launcher.
  struct Services {
    std::shared_ptr<update::EchoClient> echo;
    std::shared_ptr<update::Clock> clock;
    update::LaunchUpdater launch;
  };
  void set_services(Services services);
  // Where the serial port list is probed (tests point it at temporary directories).
  void set_serial_probe_dirs(update::SerialProbeDirs dirs) { serial_dirs_ = std::move(dirs); }

  // Bank files the opener could not write; a transfer that includes the
  // configuration is refused until they are written. Empty: all written.
  void set_unwritten_banks(std::vector<common::WriteResult> banks) {
    unwritten_banks_ = std::move(banks);
  }

  // True while the reachability test or the updater runs.
  bool busy() const { return busy_; }

 protected:
  void build_ui() override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void Btn_UpdateClick();
  void update_ComPort();
  void stack_panels(std::initializer_list<QWidget*> middle);
  void set_tab_order(std::initializer_list<QWidget*> panels);
  void set_busy(bool on);

  QWidget *P_Title = nullptr, *P_IP_Address = nullptr, *P_Eth_Search = nullptr,
          *P_Options = nullptr, *P_Serial = nullptr, *P_Button = nullptr;
  QLabel *L_IP_Address = nullptr, *L_Update_Option = nullptr, *L_COM_Port = nullptr;
  // What the update is doing: a busy bar while the device is asked and while
  // the updater runs, then the verdict.
  QLabel* L_Progress = nullptr;
  QProgressBar* PB_Progress = nullptr;
  void show_progress(const QString& text, bool running);
  std::array<QLineEdit*, 4> E_IP{};
  QComboBox *CB_Update_Options = nullptr, *CB_COM_Port = nullptr;
  QCheckBox* CB_Update_Option_Read_Back = nullptr;
  QPushButton *Btn_COM_List = nullptr, *Btn_Cancel = nullptr, *Btn_Update = nullptr;
  // The device-search panel: part of the form, never shown.
  QListWidget* LB_Eth_Devices = nullptr;
  QPushButton* Btn_Eth_Search = nullptr;
  QCheckBox* CB_Eth_Find_All = nullptr;

  Services services_;
  update::SerialProbeDirs serial_dirs_;
  std::vector<common::WriteResult> unwritten_banks_;
  bool busy_ = false;
  bool refocus_update_ = false;  // Btn_Update had the focus when the run began
};

}  // namespace ui

#pragma once
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <filesystem>

#include <functional>

#include "app/AppContext.h"
#include "app/UiKit.h"
#include "shell/update_timer.h"

namespace ui {

class AppWindows;
class TFProfinetFileName;

// The main window: the numbered steps of the user's work.
class TFZozevorideeFirmWare : public QWidget, public LangWindow {
  Q_OBJECT
 public:
  // Runs the start-up sequence (FormCreate) for the program in `dir_program`.
  TFZozevorideeFirmWare(AppContext& ctx, const std::filesystem::path& dir_program);
  void set_windows(AppWindows* windows) { windows_ = windows; }

  void Set_Lang() override;
  void Change_Language();
  void Save_Setting();
  void Set_Files() { ctx_.state.Set_Files(); }
  // Switches the update timer on exactly when both internet options are set.
  void apply_timer_state();
  QTimer& Timer_Update() { return timer_update_; }
  const shell::UpdateTimer& update_timer() const { return update_timer_; }
  // The tick of the update timer: asks for a newer version, shows or hides LL_Update.
  void Timer_UpdateTimer();
  // The version check the timer runs (the vendor's server by default).
  void set_version_check(std::function<bool()> check) { version_check_ = std::move(check); }
  // Builds the bank images, then runs the update dialog.
  void Update_Device();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void FormCreate(const std::filesystem::path& dir_program);
  void lay_out();
  void Btn_Click();
  void Create_New_Project();
  void Open_Project();
  void show_project_labels();
  void centre_on_screen();
  void elide_in_frame(QLabel* label);
  void schedule_timer();
  void set_update_notice_text();
  QPushButton* make_button(const char* name, int x, int y, int w, int h, bool visible);

  // ---- Description-file writers: actions of the dormant writer buttons ----
 public:
  // Runs the writer of a dormant writer button; false for any other button.
  bool Run_Desc_Writer(QObject* button);
  TFProfinetFileName* profinet_file_name() const { return profinet_file_name_; }

 private:
  TFProfinetFileName* profinet_file_name_ = nullptr;  // created at start, owned as a child
  // ---- end of the description-file writers ----

  AppContext& ctx_;
  AppWindows* windows_ = nullptr;
  QTimer timer_update_;              // drives update_timer_
  shell::UpdateTimer update_timer_;  // the rules of Timer_Update
  std::function<bool()> version_check_;
  TitlePanel title_;
  QLabel *L_Begin = nullptr, *L_Name_Conf = nullptr, *L_Name_Conf_L2 = nullptr,
         *LL_Update = nullptr, *L_Velmor = nullptr;
  std::array<QLabel*, 8> L_Step{};
  QFrame *Shape1 = nullptr, *Shape2 = nullptr;
  QPushButton *Btn_Info = nullptr, *Btn_Opz = nullptr, *Btn_Close = nullptr, *Btn_New = nullptr,
              *Btn_Open = nullptr, *Btn_Prm_Gen = nullptr, *Btn_EtherNetIP_Access = nullptr,
              *Btn_CreateBin = nullptr;
  // The dormant buttons of the family's other products, hidden in this build.
  QPushButton *Btn_PROFINET_XML = nullptr, *Btn_SNMP_Trap = nullptr, *Btn_SNMP_MIB = nullptr,
              *Btn_MQTT_Set_Topic = nullptr, *Btn_CAN_Rec_Frame = nullptr,
              *Btn_CAN_Send_Frame = nullptr, *Btn_KNX_Access = nullptr,
              *Btn_BACnet_SetAccess = nullptr, *Btn_BACnet_EDE_File = nullptr,
              *Btn_PROFIBUS_GSD = nullptr, *Btn_SDO_Server_CANopen = nullptr,
              *Btn_SDO_Client_CANopen = nullptr, *Btn_PDO_CANopen = nullptr,
              *Btn_CANopen_EDS = nullptr;
};

}  // namespace ui

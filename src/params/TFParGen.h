#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <array>
#include <vector>

#include "params/CollapsiblePanel.h"
#include "params/param_set.h"
#include "app/CfDialog.h"

namespace ui {

// Set Communication: the Modbus Slave and EtherNet/IP Master parameters of
// the active configuration, kept in ParGen.xml.
class TFParGen : public CfDialog {
  Q_OBJECT
 public:
  explicit TFParGen(AppContext& ctx, QWidget* parent = nullptr);
  void Set_Lang() override;
  // Loads the file and shows the dialog; a file that exists but cannot be
  // read is reported and the dialog does not open over it.
  int run();

  // The parameter set as the controls hold it.
  params::ParamSet values();
  bool Controllo_Dati();

 protected:
  void build_ui() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FormShow(const params::ParamSet& p);
  void Btn_OKClick();
  void Order_TAB_Panels_40710();
  void RePosition_Objects_40710();
  void Move_GroupBoxs();
  void stack_panels();
  QLineEdit* make_edit(QWidget* parent, const char* name, int x, int y, int w);
  QComboBox* make_list(QWidget* parent, const char* name, int x, int y,
                       const std::vector<const char*>& items);

  std::vector<QString> creation_captions_;  // one per panel of kPanels
  std::array<QString, 2> order_captions_;
  QScrollArea* CPG = nullptr;
  QWidget* group_ = nullptr;
  std::vector<CollapsiblePanel*> panels_;  // all fourteen of the family, in order
  CollapsiblePanel* CP_Modbus_Slave = nullptr;
  CollapsiblePanel* CP_EtherNetIP_Master = nullptr;
  std::array<CollapsiblePanel*, 2> order_{};  // the profile's two panels, top to bottom

  QLabel *L_Serial = nullptr, *L_Baudrate = nullptr, *L_Parity = nullptr, *L_StopBits = nullptr,
         *L_IDDevice = nullptr, *L_IP = nullptr, *L_SM = nullptr, *L_Port = nullptr;
  QComboBox *CB_ModbusSlave_Serial = nullptr, *CB_ModbusSlave_Baudrate = nullptr,
            *CB_ModbusSlave_Parity = nullptr, *CB_ModbusSlave_StopBits = nullptr;
  QLineEdit* E_ModbusSlave_IDDevice = nullptr;
  QCheckBox* CB_ModbusSlave_ReadInput = nullptr;
  std::array<QLineEdit*, 4> E_IP{}, E_SM{}, E_GAT{};
  std::array<QLineEdit*, 12> octet_chain_{};
  QCheckBox* CB_EtherNetIP_Master_GAT = nullptr;
  QLineEdit* E_EtherNetIP_Master_Port = nullptr;
  QPushButton *Btn_OK = nullptr, *Btn_Cancel = nullptr;
};

}  // namespace ui

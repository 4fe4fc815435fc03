#pragma once
#include <QListWidget>
#include <QPushButton>
#include <string>

#include "app/CfDialog.h"

namespace ui {

// Open configuration: lists the directories under PROJECTS.
class TFOpenConf : public CfDialog {
  Q_OBJECT
 public:
  explicit TFOpenConf(AppContext& ctx, QWidget* parent = nullptr);
  void Set_Lang() override;
  // The chosen configuration's name, read by the main window after OK.
  std::string Name_Conf;

 protected:
  void build_ui() override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void fill_list();
  QLabel* L_List_ = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
};

}  // namespace ui

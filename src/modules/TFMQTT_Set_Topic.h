#pragma once
// MQTT topics: the module frame with the template editor on the Template cells.
#include "modules/ModuleDialog.h"
#include "modules/TFTopicTemplate.h"

namespace ui {

class TFMQTT_Set_Topic : public ModuleDialog {
  Q_OBJECT
 public:
  explicit TFMQTT_Set_Topic(AppContext& ctx, QWidget* parent = nullptr);
  void Set_Lang() override;

  // Built at its first use, so that start-up stays cheap.
  TFTopicTemplate* topic_template();
  // Opens the editor on a cell and writes its text back after OK.
  void Show_Form_Topic(int t, int row, int col);

 protected:
  bool cell_double_clicked(int t, int row, int col) override;

 private:
  TFTopicTemplate* editor_ = nullptr;
};

}  // namespace ui

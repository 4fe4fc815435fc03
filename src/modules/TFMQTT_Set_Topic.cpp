#include "modules/TFMQTT_Set_Topic.h"

#include "modules/mqtt_rules.h"

namespace ui {

TFMQTT_Set_Topic::TFMQTT_Set_Topic(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::mqtt_module(), parent), editor_(new TFTopicTemplate(ctx, this)) {}

void TFMQTT_Set_Topic::Set_Lang() {
  ModuleDialog::Set_Lang();
  if (editor_) editor_->Set_Lang();
}

bool TFMQTT_Set_Topic::cell_double_clicked(int t, int row, int col) {
  if (modules::kMqttWorkingMode != 1 || col != modules::mqtt_template_column(t) ||
      !rules().table(t).is_rule_row(row))
    return false;
  Show_Form_Topic(t, row, col);
  return true;
}

void TFMQTT_Set_Topic::Show_Form_Topic(int t, int row, int col) {
  editor_->TopicTemplate = col == modules::mqtt_template_column(t);
  editor_->Working_Mode = modules::kMqttWorkingMode;
  editor_->Pub_Sub = t;
  if (const auto text = editor_->edit(QString::fromStdString(rules().table(t).cell(row, col))))
    write_cell(t, row, col, *text);
}

}  // namespace ui

/*
 * MQTT topic dialog: the module frame, where a double-click on a rule's template cell opens a
 * TFTopicTemplate built on first use and writes the edited text back into that cell.
 */
#include "modules/TFMQTT_Set_Topic.h"

#include "modules/mqtt_rules.h"

namespace ui {

TFMQTT_Set_Topic::TFMQTT_Set_Topic(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::mqtt_module(), parent) {}

TFTopicTemplate* TFMQTT_Set_Topic::topic_template() {
  if (!editor_) editor_ = new TFTopicTemplate(ctx_, this);
  return editor_;
}

void TFMQTT_Set_Topic::Set_Lang() {
  ModuleDialog::Set_Lang();
  if (editor_) editor_->Set_Lang();
}

bool TFMQTT_Set_Topic::cell_double_clicked(int t, int row, int col) {
  if (modules::kMqttWorkingMode != 1 || col != modules::mqtt_template_column(t) ||
      !rules().table(t).is_rule_row(row))
    return false;
  Show_Form_Topic(t, row, col);
  // True even after Cancel, so the frame opens no cell editor of its own.
  return true;
}

void TFMQTT_Set_Topic::Show_Form_Topic(int t, int row, int col) {
  TFTopicTemplate* editor = topic_template();
  // Set before edit(), because FormShow reads TopicTemplate to choose the title and the keyword
  // list.
  editor->TopicTemplate = col == modules::mqtt_template_column(t);
  editor->Working_Mode = modules::kMqttWorkingMode;
  editor->Pub_Sub = t;
  if (const auto text = editor->edit(QString::fromStdString(rules().table(t).cell(row, col))))
    write_cell(t, row, col, *text);
}

}  // namespace ui

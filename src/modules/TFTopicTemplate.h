#pragma once
// The editor of one MQTT topic or template text, with the list of keywords a
// template may hold.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <optional>

#include "app/CfDialog.h"

namespace ui {

class TFTopicTemplate : public CfDialog {
  Q_OBJECT
 public:
  explicit TFTopicTemplate(AppContext& ctx, QWidget* parent = nullptr);
  void Set_Lang() override;

  // Set by the caller before showing.
  bool TopicTemplate = false;  // true: template mode
  int Working_Mode = 0;
  int Pub_Sub = 0;  // 0 publish table, 1 subscribe table

  // Opens on a cell's text; the edited text after OK, nullopt after Cancel.
  std::optional<QString> edit(const QString& cell_text);

  void FormShow();
  void Laod_Keywords();

  QTextEdit* RE_TopicTemplate = nullptr;
  QLabel* L_List_Keywords = nullptr;
  QTableWidget* ASG_Keywords = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
};

}  // namespace ui

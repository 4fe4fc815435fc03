/*
 * Topic and template editor: edit() loads a cell's text as plain text, FormShow sets the title,
 * the description and the keyword list from TopicTemplate, and the dialog runs modally. The text
 * comes back only after OK. The three keywords, each with a translated description, are listed
 * only in template mode.
 */
#include "modules/TFTopicTemplate.h"

#include <QHeaderView>

namespace ui {

namespace {

struct Keyword {
  const char* keyword;
  int description_entry;
};
// A keyword and the language entry of its description; the order of this table is the order of the
// grid's rows.
constexpr Keyword kKeywords[] = {{"$TIME$", 1947}, {"$VALUE$", 1948}, {"$DESC$", 1949}};

}  // namespace

TFTopicTemplate::TFTopicTemplate(AppContext& ctx, QWidget* parent)
    : CfDialog(ctx, "TFTopicTemplate", parent) {
  resize(635, 396);
  RE_TopicTemplate = new QTextEdit(this);
  RE_TopicTemplate->setObjectName("RE_TopicTemplate");
  // The text is the cell's text: pasted markup stays characters.
  RE_TopicTemplate->setAcceptRichText(false);
  RE_TopicTemplate->setGeometry(16, 64, 603, 90);
  L_List_Keywords = place_label(this, "L_List_Keywords", 16, 164);
  L_List_Keywords->setTextFormat(Qt::PlainText);
  ASG_Keywords = new QTableWidget(this);
  ASG_Keywords->setObjectName("ASG_Keywords");
  ASG_Keywords->setColumnCount(2);
  ASG_Keywords->verticalHeader()->hide();
  ASG_Keywords->setGeometry(16, 184, 603, 160);
  ASG_Keywords->setColumnWidth(0, 150);
  ASG_Keywords->horizontalHeader()->setStretchLastSection(true);
  std::tie(Btn_OK, Btn_Cancel) = make_ok_cancel();
  Btn_OK->setDefault(false);  // Enter makes a new line in the text
  Btn_OK->setAutoDefault(false);
  Btn_OK->setGeometry(413, 356, 100, 28);
  Btn_Cancel->setGeometry(519, 356, 100, 28);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  Set_Lang();
}

void TFTopicTemplate::Set_Lang() {
  setWindowTitle(tr_entry(1900));
  set_label_text(title_.L_SW_Desc, tr_entry(1902));
  set_label_text(L_List_Keywords, tr_entry(1904));
  ASG_Keywords->setHorizontalHeaderLabels({tr_entry(1905), tr_entry(1906)});
  set_caption(Btn_OK, tr_entry(1907));
  set_caption(Btn_Cancel, tr_entry(1908));
}

std::optional<QString> TFTopicTemplate::edit(const QString& cell_text) {
  RE_TopicTemplate->clear();
  RE_TopicTemplate->setPlainText(cell_text);
  FormShow();
  // Cancel returns nullopt, and the caller leaves the cell as it was.
  if (exec() != QDialog::Accepted) return std::nullopt;
  return RE_TopicTemplate->toPlainText();
}

void TFTopicTemplate::FormShow() {
  // Overrides the texts Set_Lang wrote, so each opening shows the mode the caller set.
  setWindowTitle(tr_entry(TopicTemplate ? 1901 : 1900));
  set_label_text(title_.L_SW_Desc, tr_entry(TopicTemplate ? 1903 : 1902));
  Laod_Keywords();
  RE_TopicTemplate->setFocus();
}

void TFTopicTemplate::Laod_Keywords() {
  // Removes the items of the last opening and keeps the header labels.
  ASG_Keywords->clearContents();
  if (!TopicTemplate) {
    // Topic mode: one empty row and no keywords.
    ASG_Keywords->setRowCount(1);
    return;
  }
  ASG_Keywords->setRowCount(static_cast<int>(std::size(kKeywords)));
  int row = 0;
  for (const Keyword& k : kKeywords) {
    auto* keyword = new QTableWidgetItem(QString::fromLatin1(k.keyword));
    keyword->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    // Descriptions are read at each opening, so a language change shows at the next one.
    auto* description = new QTableWidgetItem(tr_entry(k.description_entry));
    // Description cells can be selected but not edited.
    description->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    ASG_Keywords->setItem(row, 0, keyword);
    ASG_Keywords->setItem(row, 1, description);
    ++row;
  }
}

}  // namespace ui

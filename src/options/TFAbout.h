#pragma once
#include <QLabel>
#include <QPushButton>

#include "app/CfDialog.h"

namespace ui {

// The About box: the product's identity and the way to the vendor's home page.
// Its texts are fixed English ones, not taken from the language table.
class TFAbout : public CfDialog {
  Q_OBJECT
 public:
  explicit TFAbout(AppContext& ctx, QWidget* parent = nullptr);
  // No language entries: the captions stay as they are.
  void Set_Lang() override {}

 protected:
  void build_ui() override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void open_home_page();
  void place_values();

  QLabel* Image2 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label4 = nullptr;
  QLabel *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;  // captions of the values
  QLabel *Label9 = nullptr, *Label10 = nullptr, *Label12 = nullptr;
  QPushButton* Btn_OK = nullptr;
};

}  // namespace ui

#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/http_client.h"
#include "options/language_pages.h"
#include "options/soft_options.h"
#include "options/version_check.h"
#include "app/CfDialog.h"

namespace ui {

// Software options: language choice, internet and table options, the version check.
class TFSoftOptions : public CfDialog {
  Q_OBJECT
 public:
  // `change_language` re-labels every window after the user has chosen a new
  // language (the main window's Change_Language); without it only this dialog
  // is re-labelled.
  explicit TFSoftOptions(AppContext& ctx, QWidget* parent = nullptr,
                         std::function<void()> change_language = {});
  void set_change_language(std::function<void()> f) { change_language_ = std::move(f); }

  // Where the version query goes. By default a plain HTTP client with bounded
  // time-outs and options::vendor_endpoint(), looked up at each check.
  // `client` must outlive the dialog.
  void set_version_source(common::HttpClient& client,
                          std::optional<options::VendorEndpoint> endpoint = std::nullopt);

  // Asks the vendor's server whether a newer configurator exists; every
  // failure gives false. Also what the main window's update timer runs.
  bool Check_Version();

  void Set_Lang() override;

  // The language chosen in the dialog during this showing.
  const std::string& Language_In_Use() const { return Language_In_Use_; }
  const options::LanguagePages& pages() const { return pages_; }

 protected:
  void build_ui() override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build_language_page(QWidget* page);
  void build_connection_page(QWidget* page);
  void build_software_page(QWidget* page);
  void show_page();
  void Btn_PrevNextClick();
  void choose_slot(int slot);
  void set_enabled_states();
  void Btn_Check_UpdateClick();
  void show_check_result();
  void Btn_OKClick();
  options::OptionChecks checks() const;

  std::function<void()> change_language_;
  std::unique_ptr<common::HttpClient> own_client_;
  common::HttpClient* client_ = nullptr;
  std::optional<options::VendorEndpoint> endpoint_;

  options::LanguagePages pages_;
  std::string Language_In_Use_;
  std::optional<bool> last_check_;  // result shown in LL_Check_Update during this showing

  QTabWidget* PC_Options = nullptr;
  QWidget *TS_Language = nullptr, *TS_Connection = nullptr, *TS_Software = nullptr;
  QLabel* L_Sel_Lang = nullptr;
  QLabel* L_Page_Lang = nullptr;
  QLabel* L_No_Languages = nullptr;  // shown instead of the pages when there is no language file
  QPushButton *Btn_Prev = nullptr, *Btn_Next = nullptr;
  std::array<QLabel*, options::kLanguageSlots> Img_Lang{};
  std::array<QLabel*, options::kLanguageSlots> L_Lang{};
  QCheckBox *CB_En_Con = nullptr, *CB_Update = nullptr;
  QPushButton* Btn_Check_Update = nullptr;
  QLabel* LL_Check_Update = nullptr;
  QCheckBox *CB_Soft_Set_Jump_Table = nullptr, *CB_DoubleClick_Auto_Size = nullptr;
  QPushButton *Btn_OK = nullptr, *Btn_Cancel = nullptr;
};

}  // namespace ui

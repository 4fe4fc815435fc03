/*
 * Builds and runs the update dialog. Fixed-height panels are created on first showing and stacked
 * vertically for the current form type, so the dialog's height is the sum of the panels shown.
 * Each non-spontaneous showing reapplies the language texts, restores the remembered options and
 * address, and sets focus and tab order. The update button runs the reachability test and the
 * updater synchronously, keeps the window responsive by processing events from the test's wait
 * callback, and holds the dialog busy for the whole run. Afterwards the address and options used
 * are written back to the application state.
 */
#include "update/TFBoot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>
#include <QStyle>

#include "common/product.h"
#include "update/icmp_echo.h"
#include "update/update_session.h"

namespace ui {

namespace {

// Progress texts of an update.
constexpr int kMsgCheckingDevice = 1026;  // followed by the address and an ellipsis
constexpr int kMsgDeviceSilent = 1027;
constexpr int kMsgAddressUnusable = 1028;
constexpr int kMsgUpdaterRunning = 1029;
constexpr int kMsgUpdaterEnded = 1030;

}  // namespace

namespace {

// Every panel spans this client width. stack_panels adds the panel heights up to the dialog's
// fixed height.
constexpr int kClientWidth = 449;
constexpr int kTitleHeight = 69;
constexpr int kAddressHeight = 49;
constexpr int kOptionsHeight = 72;
constexpr int kSerialHeight = 51;
constexpr int kButtonHeight = 40;

// Values of Form_Type. Set_Lang treats any value other than serial or USB as network.
constexpr int kFormSerial = 0;
constexpr int kFormNetwork = 1;
constexpr int kFormUsb = 2;

// Each panel starts at the origin; stack_panels moves it to its row.
QWidget* make_panel(QWidget* parent, const char* name, int height) {
  auto* p = new QWidget(parent);
  p->setObjectName(QString::fromLatin1(name));
  p->setGeometry(0, 0, kClientWidth, height);
  return p;
}

}  // namespace

TFBoot::TFBoot(AppContext& ctx, QWidget* parent)
    : CfDialog(ctx, "TFBoot", parent, Build::OnFirstShow) {}

void TFBoot::build_ui() {
  P_Title = make_panel(this, "P_Title", kTitleHeight);
  // The title labels keep their coordinates when moved into P_Title, which sits at y 0, so they
  // stay in place. show() is needed because a widget given a new parent is hidden.
  for (QLabel* l : {title_.L_SW_Code, title_.L_SW_Desc}) {
    const QPoint at = l->pos();
    l->setParent(P_Title);
    l->move(at);
    l->show();
  }
  L_Progress = new QLabel(P_Title);
  L_Progress->setObjectName("L_Progress");
  L_Progress->setTextFormat(Qt::PlainText);
  L_Progress->setWordWrap(true);
  L_Progress->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  // Placed to the right of the title texts: x 200, width 449 - 200 - 16 = 233, leaving a 16-pixel
  // right margin.
  L_Progress->setGeometry(200, 8, kClientWidth - 200 - 16, 34);
  L_Progress->hide();
  PB_Progress = new QProgressBar(P_Title);
  PB_Progress->setObjectName("PB_Progress");
  PB_Progress->setRange(0, 0);  // no known end: a busy bar
  PB_Progress->setTextVisible(false);
  PB_Progress->setGeometry(200, 46, kClientWidth - 200 - 16, 12);
  PB_Progress->hide();

  P_IP_Address = make_panel(this, "P_IP_Address", kAddressHeight);
  L_IP_Address = place_label(P_IP_Address, "L_IP_Address", 16, 4);
  for (int i = 0; i < 4; ++i) {
    auto* e = new QLineEdit(QStringLiteral("0"), P_IP_Address);
    e->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
    // Fields 44 wide on a 56 pitch sit at x 16, 72, 128 and 184. Each dot label sits 47 past its
    // field's start, e.g. at 63, inside the gap from 60 to 72.
    e->setGeometry(16 + i * 56, 21, 44, 22);
    // eventFilter turns a typed dot into a jump to the next field.
    e->installEventFilter(this);
    E_IP[static_cast<std::size_t>(i)] = e;
    if (i < 3) {
      QLabel* dot = place_label(P_IP_Address, "", 16 + i * 56 + 47, 25);
      dot->setObjectName(QStringLiteral("L_Dot%1").arg(i + 1));
      dot->setText(QStringLiteral("."));
      dot->adjustSize();
    }
  }

  P_Eth_Search = make_panel(this, "P_Eth_Search", 120);
  LB_Eth_Devices = new QListWidget(P_Eth_Search);
  LB_Eth_Devices->setObjectName("LB_Eth_Devices");
  LB_Eth_Devices->setGeometry(16, 4, 300, 110);
  Btn_Eth_Search = new QPushButton(P_Eth_Search);
  Btn_Eth_Search->setObjectName("Btn_Eth_Search");
  Btn_Eth_Search->setGeometry(324, 4, 110, 28);
  Btn_Eth_Search->setAutoDefault(false);
  CB_Eth_Find_All = new QCheckBox(P_Eth_Search);
  CB_Eth_Find_All->setObjectName("CB_Eth_Find_All");
  CB_Eth_Find_All->setGeometry(324, 40, 110, 20);

  P_Options = make_panel(this, "P_Options", kOptionsHeight);
  L_Update_Option = place_label(P_Options, "L_Update_Option", 16, 4);
  CB_Update_Options = new QComboBox(P_Options);
  CB_Update_Options->setObjectName("CB_Update_Options");
  CB_Update_Options->setGeometry(16, 21, 240, 22);
  CB_Update_Option_Read_Back = new QCheckBox(P_Options);
  CB_Update_Option_Read_Back->setObjectName("CB_Update_Option_Read_Back");
  CB_Update_Option_Read_Back->setGeometry(16, 48, 240, 20);
  CB_Update_Option_Read_Back->setChecked(true);

  P_Serial = make_panel(this, "P_Serial", kSerialHeight);
  L_COM_Port = place_label(P_Serial, "L_COM_Port", 16, 4);
  set_label_text(L_COM_Port, QStringLiteral("Select the COM port for the Update"));
  CB_COM_Port = new QComboBox(P_Serial);
  CB_COM_Port->setObjectName("CB_COM_Port");
  CB_COM_Port->setGeometry(16, 21, 160, 22);
  CB_COM_Port->setAccessibleName(L_COM_Port->text());
  Btn_COM_List = new QPushButton(P_Serial);
  Btn_COM_List->setObjectName("Btn_COM_List");
  Btn_COM_List->setGeometry(184, 19, 26, 26);
  Btn_COM_List->setIcon(standard_icon(QStyle::SP_BrowserReload));
  Btn_COM_List->setAutoDefault(false);
  set_hint(Btn_COM_List, QStringLiteral("Update COM Ports List"));

  P_Button = make_panel(this, "P_Button", kButtonHeight);
  Btn_Update = new QPushButton(P_Button);
  Btn_Update->setObjectName("Btn_Update");
  // Buttons are right-aligned: Cancel at 449 - 16 - 80 = 353, Update 6 pixels to its left at 353 -
  // 6 - 180 = 167.
  Btn_Update->setGeometry(kClientWidth - 16 - 80 - 6 - 180, 6, 180, 28);
  Btn_Update->setAutoDefault(false);
  Btn_Cancel = new QPushButton(P_Button);
  Btn_Cancel->setObjectName("Btn_Cancel");
  Btn_Cancel->setGeometry(kClientWidth - 16 - 80, 6, 80, 28);
  Btn_Cancel->setAutoDefault(false);

  connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_COM_List, &QPushButton::clicked, this, &TFBoot::update_ComPort);

  // The network layout until the first showing decides.
  stack_panels({P_IP_Address, P_Options});
  // Texts are applied when the dialog is shown.
}

void TFBoot::set_services(Services services) { services_ = std::move(services); }

void TFBoot::Set_Lang() {
  // Form types map to entry pairs: serial 1000/1001, network 1002/1003, USB 1004/1005.
  const int mode = (Form_Type == kFormSerial || Form_Type == kFormUsb) ? Form_Type : kFormNetwork;
  setWindowTitle(tr_entry(1000 + 2 * mode));
  // The window title needs no child widgets, but everything below does, and those exist only after
  // build_ui.
  if (!is_built()) return;
  set_label_text(title_.L_SW_Desc, tr_entry(1001 + 2 * mode));
  set_label_text(L_IP_Address, tr_entry(1006));
  for (int i = 0; i < 4; ++i) {
    QLineEdit* e = E_IP[static_cast<std::size_t>(i)];
    set_hint(e, tr_entry(1021 + i));
    e->setAccessibleName(tr_entry(1021 + i).trimmed());
  }
  set_label_text(L_Update_Option, tr_entry(1014));
  // Refilling resets the choice to the first option. FormShow calls Set_Lang first and only then
  // selects the remembered option.
  CB_Update_Options->clear();
  for (int entry : {1015, 1016, 1017}) CB_Update_Options->addItem(tr_entry(entry));
  CB_Update_Options->setCurrentIndex(0);
  set_hint(CB_Update_Options, tr_entry(1032));
  CB_Update_Options->setAccessibleName(tr_entry(1014).trimmed());
  set_caption(CB_Update_Option_Read_Back, tr_entry(1018));
  set_hint(CB_Update_Option_Read_Back, tr_entry(1033));
  set_caption(Btn_Cancel, tr_entry(1019));
  set_hint(Btn_Cancel, tr_entry(1034));
  set_caption(Btn_Update, tr_entry(1020));
  set_hint(Btn_Update, tr_entry(1035));
}

void TFBoot::showEvent(QShowEvent* e) {
  // Restoring a minimised window is not a new opening.
  if (!e->spontaneous()) FormShow();
  CfDialog::showEvent(e);
}

void TFBoot::stack_panels(std::initializer_list<QWidget*> middle) {
  // Every middle panel is hidden first, so a panel from an earlier layout disappears when this one
  // omits it. Heights: network 69 + 49 + 72 + 40 = 230, serial 69 + 51 + 72 + 40 = 232, USB 69 +
  // 40 = 109.
  for (QWidget* p : {P_IP_Address, P_Eth_Search, P_Options, P_Serial}) p->hide();
  int y = 0;
  P_Title->move(0, y);
  y += P_Title->height();
  for (QWidget* p : middle) {
    p->move(0, y);
    p->show();
    y += p->height();
  }
  P_Button->move(0, y);
  y += P_Button->height();
  setFixedSize(kClientWidth, y);
}

void TFBoot::set_tab_order(std::initializer_list<QWidget*> panels) {
  // The focusable controls of each panel, panel by panel.
  std::vector<QWidget*> chain;
  for (QWidget* p : panels) {
    if (p == P_IP_Address) chain.insert(chain.end(), E_IP.begin(), E_IP.end());
    if (p == P_Eth_Search)
      chain.insert(chain.end(), {LB_Eth_Devices, Btn_Eth_Search, CB_Eth_Find_All});
    if (p == P_Options) chain.insert(chain.end(), {CB_Update_Options, CB_Update_Option_Read_Back});
    if (p == P_Button) chain.insert(chain.end(), {Btn_Update, Btn_Cancel});
    if (p == P_Serial) chain.insert(chain.end(), {CB_COM_Port, Btn_COM_List});
  }
  // Only neighbours are linked. Controls of hidden panels stay in the chain, and Qt's tab
  // navigation skips widgets that are not visible. P_Title adds no entries.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void TFBoot::FormShow() {
  Set_Lang();
  show_progress(QString(), false);  // no verdict of an earlier update
  set_label_text(title_.L_SW_Code, qs(product::kConfiguratorCode));
  // The options last chosen, kept in the application state across showings and runs.
  const update::UpdateChoices remembered{ctx_.state.update_option, ctx_.state.update_read_back};

  if (Form_Type == kFormNetwork) {
    stack_panels({P_IP_Address, P_Options});
    set_tab_order({P_Title, P_IP_Address, P_Eth_Search, P_Options, P_Button, P_Serial});
    const update::FormValues v =
        update::network_form_values(ctx_.state.Conf_Settings.ipaddress, remembered);
    // When fill_address is false the fields keep their current texts, for example the initial "0".
    if (v.fill_address)
      for (std::size_t i = 0; i < 4; ++i) E_IP[i]->setText(qs(v.address_fields[i]));
    CB_Update_Options->setCurrentIndex(v.option);
    CB_Update_Option_Read_Back->setChecked(v.read_back);
    E_IP[0]->setFocus(Qt::TabFocusReason);
    E_IP[0]->selectAll();
  } else if (Form_Type == kFormSerial) {
    stack_panels({P_Serial, P_Options});
    set_tab_order({P_Title, P_Serial, P_Options, P_Button, P_IP_Address, P_Eth_Search});
    const update::FormValues v = update::serial_form_values(remembered);
    CB_Update_Options->setCurrentIndex(v.option);
    CB_Update_Option_Read_Back->setChecked(v.read_back);
    // The port list is probed anew on each serial showing.
    update_ComPort();
    CB_COM_Port->setFocus(Qt::TabFocusReason);
  } else {
    // USB has titles only: no address, no port, nothing to start.
    stack_panels({});
    Btn_Cancel->setFocus(Qt::TabFocusReason);
  }
  // Reapplies the busy state. This also enables Btn_Update only for the network and serial forms.
  set_busy(busy_);
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    for (std::size_t i = 0; i < E_IP.size(); ++i) {
      if (watched != E_IP[i]) continue;
      // A dot never enters a field; in the first three it moves on to the next.
      if (static_cast<QKeyEvent*>(event)->text() != QLatin1String(".")) break;
      // Only a dot typed in an address field is consumed; in the fourth field it is simply
      // dropped. The next field takes focus only if it could take it by Tab.
      if (i + 1 < E_IP.size()) {
        QLineEdit* next = E_IP[i + 1];
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
          next->setFocus(Qt::TabFocusReason);
          next->selectAll();
        }
      }
      return true;
    }
  }
  return CfDialog::eventFilter(watched, event);
}

// While busy, focus is parked on the dialog itself. After the run it returns to Btn_Update only if
// nothing else took focus meanwhile, i.e. focusWidget is still the dialog.
void TFBoot::set_busy(bool on) {
  busy_ = on;
  if (on && Btn_Update->hasFocus()) {
    // Disabling the focused button would hand the focus on to Btn_Cancel, where
    // an impatient key press would end the dialog; the dialog holds it meanwhile.
    refocus_update_ = true;
    setFocus(Qt::OtherFocusReason);
  }
  // The USB form never enables the update button.
  Btn_Update->setEnabled(!on && (Form_Type == kFormNetwork || Form_Type == kFormSerial));
  if (!on && refocus_update_) {
    refocus_update_ = false;
    if (Btn_Update->isEnabled() && isVisible() && focusWidget() == this)
      Btn_Update->setFocus(Qt::OtherFocusReason);
  }
}

// An empty text hides the label. running shows the bar, whose range 0..0 makes it an indeterminate
// busy bar.
void TFBoot::show_progress(const QString& text, bool running) {
  L_Progress->setText(text);
  L_Progress->setAccessibleName(text);
  L_Progress->setVisible(!text.isEmpty());
  PB_Progress->setVisible(running);
  // Shown at once: the updater's run blocks the window until it ends.
  P_Title->repaint();
}

void TFBoot::update_ComPort() {
  CB_COM_Port->clear();
  // Each entry shows the port's name and stores its device as item data. With no ports found the
  // box stays empty and nothing is selected.
  for (const update::SerialPort& p : update::list_serial_ports(serial_dirs_))
    CB_COM_Port->addItem(qs(p.name), qs(p.device));
  if (CB_COM_Port->count() > 0) CB_COM_Port->setCurrentIndex(0);
}

void TFBoot::Btn_UpdateClick() {
  // A click that arrives during a run is ignored. set_busy has also disabled the button.
  if (busy_) return;
  app::AppState& st = ctx_.state;
  update::UpdateChoices remembered{st.update_option, st.update_read_back};
  const int option = CB_Update_Options->currentIndex();
  const bool read_back = CB_Update_Option_Read_Back->isChecked();

  // The serial form only stores the chosen options; no transfer is started from here.
  if (Form_Type == kFormSerial) {
    update::remember_serial_update(remembered, option, read_back);
    st.update_option = remembered.option;
    st.update_read_back = remembered.read_back;
    return;
  }
  // The USB form does nothing.
  if (Form_Type != kFormNetwork) return;

  update::UpdateRequest request;
  for (std::size_t i = 0; i < 4; ++i) request.address_fields[i] = ss(E_IP[i]->text());
  request.option = option;
  request.read_back = read_back;
  request.unwritten_banks = unwritten_banks_;
  // Program, master and active project directories from the application state, handed to the run.
  const update::UpdateDirs dirs{st.Dir_Program, st.Dir_Master, st.Active_Project_Dir};

  // Held here so that a change of services during the run frees nothing in use.
  std::shared_ptr<update::EchoClient> echo =
      services_.echo ? services_.echo : std::make_shared<update::IcmpEchoClient>();
  std::shared_ptr<update::Clock> clock =
      services_.clock ? services_.clock : std::make_shared<update::SteadyClock>();
  update::LaunchUpdater launch = services_.launch ? services_.launch : update::launch_updater;

  // QPointer becomes null if the dialog is destroyed while events are processed during the run, so
  // every later use of the dialog checks self.
  QPointer<TFBoot> self(this);
  BusyCursor cursor;
  BusyMessenger messenger(ctx_.messenger, cursor);
  update::UpdateServices services{*echo,
                                  *clock,
                                  // Keeps the window responsive; closing the dialog ends the test.
                                  [self] {
                                    QCoreApplication::processEvents(QEventLoop::AllEvents);
                                    return self && self->isVisible();
                                  },
                                  messenger,
                                  st.Lang_Table,
                                  {}};
  const auto start_updater = update::reporting_start_updater(launch, messenger, st.Lang_Table);
  // Wraps the reporting launcher so that the running text and busy bar appear before the updater
  // starts, but only while the dialog still exists.
  services.start_updater = [this, self, start_updater](const std::filesystem::path& program) {
    if (self) show_progress(tr_entry(kMsgUpdaterRunning), true);
    start_updater(program);
  };

  set_busy(true);
  // A working copy of the stored address, handed to the run and written back to the settings
  // afterwards.
  std::string address = st.Conf_Settings.ipaddress;
  const QString target =
      E_IP[0]->text() + '.' + E_IP[1]->text() + '.' + E_IP[2]->text() + '.' + E_IP[3]->text();
  show_progress(tr_entry(kMsgCheckingDevice) + target + QChar(0x2026), true);
  const update::UpdateResult result =
      update::run_network_update(request, dirs, address, remembered, services);
  if (self) {
    using R = update::UpdateResult;
    // Each of these three results ends with its own verdict and the bar stopped. Any other result
    // clears the progress line.
    switch (result) {
      case R::NotFound:
        show_progress(tr_entry(kMsgDeviceSilent), false);
        break;
      case R::AddressError:
        show_progress(tr_entry(kMsgAddressUnusable), false);
        break;
      case R::UpdaterStarted:
        show_progress(tr_entry(kMsgUpdaterEnded), false);
        break;
      default:
        show_progress(QString(), false);
        break;
    }
  }
  // Written through st, which was taken before the run, rather than through the dialog.
  st.Conf_Settings.ipaddress = address;
  st.update_option = remembered.option;
  st.update_read_back = remembered.read_back;
  // While the updater ran nothing was processed: clicks and keys of that time
  // still wait in the queue. They reach the window now, while the button is
  // still disabled, and are dropped there: one press, at most one update.
  cursor.release();
  if (self) QCoreApplication::processEvents(QEventLoop::AllEvents);
  // The button is re-enabled only after the queued input has been processed, and only if the
  // dialog still exists.
  if (self) set_busy(false);
}

}  // namespace ui

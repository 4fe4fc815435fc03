/*
 * Builds and runs the communication parameter dialog for a profile with two protocol panels,
 * Modbus Slave and EtherNet/IP Master, stacked inside a vertical scroll area. Captions are
 * composed in the constructor, while the controls are created by build_ui, which run and values
 * reach through ensure_built. run loads the parameter file, fills the controls and executes the
 * dialog; OK validates, saves and accepts. stack_panels restacks the panels whenever one folds or
 * the dialog resizes. An event filter turns '.' in an octet field into a move to the next field
 * and hands list wheel events to the scroll area.
 */
#include "params/TFParGen.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

#include "lang/file_messages.h"
#include "params/param_checks.h"

namespace ui {

namespace {
// Dialog client size; the width is also the fixed maximum, while the height may shrink to 300.
constexpr int kClientWidth = 460;
constexpr int kClientHeight = 700;
// The scroll area starts at y 70 below the title area and leaves 48 pixels at the bottom for the
// OK/Cancel bar.
constexpr int kGroupTop = 70;
constexpr int kButtonBar = 48;
constexpr int kFieldLeft = 150;
constexpr int kRowHeight = 21;

// The family's protocol panels and the entries of their captions.
struct PanelDef {
  const char* name;
  int caption_entry;
};
// All fourteen panels are created and hidden, but only the first two are shown and laid out; the
// order matters because build_ui takes panels_[0] and panels_[1] by index.
constexpr PanelDef kPanels[] = {{"CP_Modbus_Slave", 597},
                                {"CP_EtherNetIP_Master", 406},
                                {"CP_SNMP_Agent", 477},
                                {"CP_PROFIBUS", 528},
                                {"CP_CAN", 540},
                                {"CP_CANopen", 753},
                                {"CP_DeviceNet_Slave", 543},
                                {"CP_PROFINET", 425},
                                {"CP_Modbus_TCP_Slave", 555},
                                {"CP_Serial", 587},
                                {"CP_Ethernet", 708},
                                {"CP_BACnet_Slave", 610},
                                {"CP_KNX", 673},
                                {"CP_MQTT", 679}};
}  // namespace

QLineEdit* TFParGen::make_edit(QWidget* parent, const char* name, int x, int y, int w) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(x, y, w, kRowHeight);
  return e;
}

QComboBox* TFParGen::make_list(QWidget* parent, const char* name, int x, int y,
                               const std::vector<const char*>& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  for (const char* i : items) c->addItem(QString::fromLatin1(i));
  // Lists are a fixed 150 pixels wide and one row (21) high.
  c->setGeometry(x, y, 150, kRowHeight);
  return c;
}

TFParGen::TFParGen(AppContext& ctx, QWidget* parent)
    : CfDialog(ctx, "TFParGen", parent, Build::OnFirstShow) {
  resize(kClientWidth, kClientHeight);
  setMinimumSize(kClientWidth, 300);
  setMaximumWidth(kClientWidth);
  // The panel captions are composed once, in the language current at creation,
  // though the panels are built at the first opening.
  for (const PanelDef& d : kPanels)
    creation_captions_.push_back(qs(ctx_.state.text(d.caption_entry)));
  // The shown captions carry ordinal prefixes, e.g. "1. " plus entry 597, and replace the plain
  // ones in Order_TAB_Panels_40710; Set_Lang never touches them.
  order_captions_ = {"1. " + qs(ctx_.state.text(597)), "2. " + qs(ctx_.state.text(406))};
  Set_Lang();  // the caption; the rest once built
}

void TFParGen::build_ui() {
  CPG = new QScrollArea(this);
  CPG->setObjectName("CPG");
  // Not widget-resizable: stack_panels sizes the group itself, so its height is the sum of the
  // panel heights and the scroll range follows from it.
  CPG->setWidgetResizable(false);
  CPG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CPG->setFrameShape(QFrame::NoFrame);
  group_ = new QWidget;
  group_->setObjectName("CPG_Group");
  CPG->setWidget(group_);
  for (std::size_t i = 0; i < std::size(kPanels); ++i) {
    auto* p = new CollapsiblePanel(kPanels[i].name, group_);
    p->set_caption(creation_captions_[i]);
    // Stays hidden until Order_TAB_Panels_40710 shows the profile's panels; the other twelve are
    // never shown.
    p->hide();
    connect(p, &CollapsiblePanel::size_changed, this, &TFParGen::stack_panels);
    panels_.push_back(p);
  }
  CP_Modbus_Slave = panels_[0];
  CP_EtherNetIP_Master = panels_[1];

  // Modbus Slave side.
  QWidget* m = CP_Modbus_Slave->content();
  L_Serial = place_label(m, "L_ModbusSlave_Serial", 8, 11);
  CB_ModbusSlave_Serial = make_list(m, "CB_ModbusSlave_Serial", kFieldLeft, 8, {"RS232", "RS485"});
  L_Baudrate = place_label(m, "L_ModbusSlave_Baudrate", 8, 39);
  // The list index is what gets stored, so the order of kBaudTexts defines each stored value, e.g.
  // index 3 means 9600.
  std::vector<const char*> bauds;
  static const char* kBaudTexts[] = {"1200",  "2400",  "4800",  "9600",
                                     "19200", "38400", "57600", "115200"};
  for (const char* b : kBaudTexts) bauds.push_back(b);
  CB_ModbusSlave_Baudrate = make_list(m, "CB_ModbusSlave_Baudrate", kFieldLeft, 36, bauds);
  L_Parity = place_label(m, "L_ModbusSlave_Parity", 8, 67);
  CB_ModbusSlave_Parity =
      make_list(m, "CB_ModbusSlave_Parity", kFieldLeft, 64, {"NONE", "ODD", "EVEN"});
  L_StopBits = place_label(m, "L_ModbusSlave_StopBits", 8, 95);
  CB_ModbusSlave_StopBits =
      make_list(m, "CB_ModbusSlave_StopBits", kFieldLeft, 92, {"1 Stop Bits", "2 Stop Bits"});
  L_IDDevice = place_label(m, "L_ModbusSlave_IDDevice", 8, 123);
  E_ModbusSlave_IDDevice = make_edit(m, "E_ModbusSlave_IDDevice", kFieldLeft, 120, 60);
  CB_ModbusSlave_ReadInput = new QCheckBox(m);
  CB_ModbusSlave_ReadInput->setObjectName("CB_ModbusSlave_ReadInput");
  CB_ModbusSlave_ReadInput->setGeometry(8, 152, 420, 17);

  // EtherNet/IP Master side: three rows of four octet fields separated by dots.
  QWidget* e = CP_EtherNetIP_Master->content();
  auto octet_row = [&](std::array<QLineEdit*, 4>& row, const char* prefix, int y) {
    for (int i = 0; i < 4; ++i) {
      const QByteArray name = QByteArray(prefix) + QByteArray::number(i + 1);
      // Fields are 40 wide on a 52-pixel pitch; each dot sits 4 pixels past its field's right
      // edge, e.g. the first dot at x 194.
      row[static_cast<std::size_t>(i)] = make_edit(e, name.constData(), kFieldLeft + i * 52, y, 40);
      if (i < 3) {
        auto* dot = new QLabel(e);
        dot->setTextFormat(Qt::PlainText);
        dot->setText(QStringLiteral("."));
        dot->move(kFieldLeft + i * 52 + 44, y + 3);
      }
    }
  };
  L_IP = place_label(e, "L_EtherNetIP_Master_IP", 8, 11);
  octet_row(E_IP, "E_EtherNetIP_Master_IP", 8);
  L_SM = place_label(e, "L_EtherNetIP_Master_SM", 8, 39);
  octet_row(E_SM, "E_EtherNetIP_Master_SM", 36);
  CB_EtherNetIP_Master_GAT = new QCheckBox(e);
  CB_EtherNetIP_Master_GAT->setObjectName("CB_EtherNetIP_Master_GAT");
  CB_EtherNetIP_Master_GAT->setGeometry(8, 66, 130, 17);
  octet_row(E_GAT, "E_EtherNetIP_Master_GAT", 64);
  L_Port = place_label(e, "L_EtherNetIP_Master_Port", 8, 96);
  E_EtherNetIP_Master_Port = make_edit(e, "E_EtherNetIP_Master_Port", kFieldLeft, 93, 60);
  // The port is fixed: it is always shown as params::kPort, and values() writes back that constant
  // whatever the edit holds.
  E_EtherNetIP_Master_Port->setEnabled(false);
  E_EtherNetIP_Master_Port->setText(params::kPort);
  // octet_chain_ holds IP 1..4, mask 1..4 and gateway 1..4 in that order; both the '.' key and
  // Controllo_Dati's error focus index into it.
  for (int i = 0; i < 4; ++i) {
    octet_chain_[static_cast<std::size_t>(i)] = E_IP[static_cast<std::size_t>(i)];
    octet_chain_[static_cast<std::size_t>(4 + i)] = E_SM[static_cast<std::size_t>(i)];
    octet_chain_[static_cast<std::size_t>(8 + i)] = E_GAT[static_cast<std::size_t>(i)];
  }
  // Filtering the octet fields lets eventFilter catch the '.' key before the edit receives it.
  for (QLineEdit* o : octet_chain_) o->installEventFilter(this);
  // The wheel scrolls the panel group wherever the pointer is inside it; it
  // never changes a list's choice in passing.
  for (QComboBox* c : {CB_ModbusSlave_Serial, CB_ModbusSlave_Baudrate, CB_ModbusSlave_Parity,
                       CB_ModbusSlave_StopBits})
    c->installEventFilter(this);

  std::tie(Btn_OK, Btn_Cancel) = make_ok_cancel();
  connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);

  // Captions and visibility must be set before Move_GroupBoxs, which sizes and stacks only the
  // panels in order_.
  Order_TAB_Panels_40710();
  Move_GroupBoxs();
}

void TFParGen::Order_TAB_Panels_40710() {
  order_ = {CP_Modbus_Slave, CP_EtherNetIP_Master};
  CP_Modbus_Slave->set_caption(order_captions_[0]);
  CP_EtherNetIP_Master->set_caption(order_captions_[1]);
  for (CollapsiblePanel* p : order_) p->show();
  setTabOrder(CP_Modbus_Slave, CP_EtherNetIP_Master);
}

void TFParGen::RePosition_Objects_40710() {
  // A panel's height: its last control's bottom, the caption bar and a margin.
  auto height_of = [](QWidget* last) {
    // Child y is in content coordinates, hence the caption bar is added; e.g. the Modbus check box
    // at y 152 with height 17 gives 152+17+24+12 = 205.
    return last->y() + last->height() + CollapsiblePanel::kCaptionHeight + 12;
  };
  CP_Modbus_Slave->set_expanded_height(height_of(CB_ModbusSlave_ReadInput));
  CP_EtherNetIP_Master->set_expanded_height(height_of(E_EtherNetIP_Master_Port));
}

void TFParGen::Move_GroupBoxs() {
  RePosition_Objects_40710();
  stack_panels();
}

void TFParGen::stack_panels() {
  // The viewport's own size is stale until the group is shown, so work from
  // the space the scroll area offers, less a scroll bar when one is needed.
  const QSize room = CPG->maximumViewportSize();
  int total = 0;
  for (CollapsiblePanel* p : order_) total += p->height();
  // When the panels' total height exceeds the room, a vertical scroll bar appears, so the panels
  // are narrowed by its width; the horizontal bar is always off.
  const int w =
      room.width() - (total > room.height() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
  int top = 0;
  for (CollapsiblePanel* p : order_) {
    p->move(0, top);
    p->resize(w, p->height());
    top += p->height();
  }
  // The group's height becomes the sum of the panel heights, which sets the scroll range.
  group_->resize(w, top);
}

void TFParGen::resizeEvent(QResizeEvent* e) {
  CfDialog::resizeEvent(e);
  // Before build_ui there are no children to place.
  if (!is_built()) return;
  CPG->setGeometry(0, kGroupTop, width(), height() - kGroupTop - kButtonBar);
  // Buttons are 90x28, right-aligned with a 16-pixel margin and 8 pixels between them, their tops
  // 38 above the bottom.
  Btn_OK->setGeometry(width() - 16 - 90 - 8 - 90, height() - 38, 90, 28);
  Btn_Cancel->setGeometry(width() - 16 - 90, height() - 38, 90, 28);
  Move_GroupBoxs();
}

void TFParGen::Set_Lang() {
  auto t = [this](int e) { return tr_entry(e); };
  setWindowTitle(t(400));
  // The constructor's call ends here, setting only the window title.
  if (!is_built()) return;
  set_label_text(title_.L_SW_Desc, t(401));
  set_caption(Btn_OK, t(402));
  set_hint(Btn_OK, t(404));
  set_caption(Btn_Cancel, t(403));
  set_hint(Btn_Cancel, t(405));
  set_label_text(L_Serial, t(598));
  set_hint(CB_ModbusSlave_Serial, t(599));
  set_label_text(L_Baudrate, t(600));
  set_hint(CB_ModbusSlave_Baudrate, t(601));
  set_label_text(L_Parity, t(602));
  set_hint(CB_ModbusSlave_Parity, t(603));
  set_label_text(L_StopBits, t(604));
  set_hint(CB_ModbusSlave_StopBits, t(605));
  set_label_text(L_IDDevice, t(606));
  set_hint(E_ModbusSlave_IDDevice, t(607));
  set_caption(CB_ModbusSlave_ReadInput, t(608));
  set_hint(CB_ModbusSlave_ReadInput, t(609));
  set_label_text(L_IP, t(407));
  set_label_text(L_SM, t(412));
  set_caption(CB_EtherNetIP_Master_GAT, t(417));
  set_hint(CB_EtherNetIP_Master_GAT, t(418));
  set_label_text(L_Port, t(423));
  set_hint(E_EtherNetIP_Master_Port, t(424));
  // Octet hints use consecutive entries: IP 408..411, mask 413..416, gateway 419..422.
  for (int i = 0; i < 4; ++i) {
    set_hint(E_IP[static_cast<std::size_t>(i)], t(408 + i));
    set_hint(E_SM[static_cast<std::size_t>(i)], t(413 + i));
    set_hint(E_GAT[static_cast<std::size_t>(i)], t(419 + i));
  }
}

int TFParGen::run() {
  const params::LoadResult r = params::load_params(ctx_.state.files.ParGen);
  if (!r.usable()) {
    // Never open over a damaged file: a stray OK would replace it with defaults.
    ctx_.messenger.error(lang::file_error_text(r.file, ctx_.state.Lang_Table));
    return QDialog::Rejected;
  }
  // Built only after the file check passes, so FormShow has controls to fill.
  ensure_built();
  FormShow(r.values);
  return exec();
}

void TFParGen::FormShow(const params::ParamSet& p) {
  for (int i = 0; i < 4; ++i) {
    E_IP[static_cast<std::size_t>(i)]->setText(qs(p.ip[static_cast<std::size_t>(i)]));
    E_SM[static_cast<std::size_t>(i)]->setText(qs(p.mask[static_cast<std::size_t>(i)]));
    E_GAT[static_cast<std::size_t>(i)]->setText(qs(p.gateway[static_cast<std::size_t>(i)]));
  }
  CB_EtherNetIP_Master_GAT->setChecked(p.gateway_enabled);
  // The port edit is reset to the constant, not to p.port.
  E_EtherNetIP_Master_Port->setText(params::kPort);
  // An index outside a list leaves it without a selection.
  auto select = [](QComboBox* c, int index) {
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
  };
  select(CB_ModbusSlave_Serial, p.serial);
  select(CB_ModbusSlave_Baudrate, p.baud_rate);
  select(CB_ModbusSlave_Parity, p.parity);
  select(CB_ModbusSlave_StopBits, p.stop_bits);
  E_ModbusSlave_IDDevice->setText(qs(p.id_device));
  CB_ModbusSlave_ReadInput->setChecked(p.read_input_register);
  // Restacking, scrolling to the top and focusing the first IP octet make each opening start from
  // the same place.
  Move_GroupBoxs();
  CPG->verticalScrollBar()->setValue(0);
  E_IP[0]->setFocus();
}

params::ParamSet TFParGen::values() {
  // values may be called before run, so the controls are built first; unbuilt widget members are
  // null.
  ensure_built();
  params::ParamSet p;
  for (std::size_t i = 0; i < 4; ++i) {
    p.ip[i] = ss(E_IP[i]->text());
    p.mask[i] = ss(E_SM[i]->text());
    p.gateway[i] = ss(E_GAT[i]->text());
  }
  p.gateway_enabled = CB_EtherNetIP_Master_GAT->isChecked();
  p.port = params::kPort;
  // currentIndex is -1 for a list that FormShow left without a selection, and that -1 is what gets
  // checked and saved.
  p.serial = CB_ModbusSlave_Serial->currentIndex();
  p.baud_rate = CB_ModbusSlave_Baudrate->currentIndex();
  p.parity = CB_ModbusSlave_Parity->currentIndex();
  p.stop_bits = CB_ModbusSlave_StopBits->currentIndex();
  p.id_device = ss(E_ModbusSlave_IDDevice->text());
  p.read_input_register = CB_ModbusSlave_ReadInput->isChecked();
  return p;
}

bool TFParGen::Controllo_Dati() {
  // A result of 0 means every field passed; any other value is a message number for show_error.
  const int failed = params::check_params(values());
  if (failed == 0) return true;
  show_error(failed);
  // The user goes on in the field that failed (entries follow the octet chain).
  const int i = failed - params::kMsgIpAddress1;
  // e.g. failed equal to kMsgIpAddress1 + 5 gives index 5, the second mask octet; numbers outside
  // the twelve entries move no focus.
  if (i >= 0 && i < static_cast<int>(octet_chain_.size())) {
    QLineEdit* field = octet_chain_[static_cast<std::size_t>(i)];
    // A folded panel hides its content, so it is unfolded before the field is scrolled into view.
    if (CP_EtherNetIP_Master->collapsed()) CP_EtherNetIP_Master->set_collapsed(false);
    CPG->ensureWidgetVisible(field);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
  }
  return false;
}

void TFParGen::Btn_OKClick() {
  if (!Controllo_Dati()) return;
  // Saves what the controls hold now, the same values that just passed validation.
  const common::WriteResult w = params::save_params(ctx_.state.files.ParGen, values());
  if (!w.ok) {
    // The dialog stays open with everything the user typed.
    ctx_.messenger.error(lang::write_error_text(w, ctx_.state.Lang_Table));
    return;
  }
  accept();
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
  // The wheel event is resent to the viewport and marked handled, so the list itself never sees
  // it.
  if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched)) {
    QCoreApplication::sendEvent(CPG->viewport(), event);
    return true;
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == ".") {
    // The dot is discarded and moves on to the next octet field of the chain.
    for (std::size_t i = 0; i < octet_chain_.size(); ++i) {
      if (octet_chain_[i] != watched) continue;
      // The last gateway field has no successor; the dot is still swallowed there.
      if (i + 1 < octet_chain_.size()) {
        QLineEdit* next = octet_chain_[i + 1];
        // Focus never moves onto a disabled or hidden field, but the dot is swallowed either way.
        if (next->isEnabled() && next->isVisibleTo(this)) {
          next->setFocus();
          next->selectAll();
        }
      }
      return true;
    }
  }
  // Other events, and '.' typed into any watched object outside the octet chain, go to the base
  // filter.
  return CfDialog::eventFilter(watched, event);
}

}  // namespace ui

#include "shell/TFZozevorideeFirmWare.h"

#include <QCloseEvent>
#include <QScreen>
#include <QStyle>

#include "descfiles/TFProfinetFileName.h"
#include "descfiles/save_flows.h"
#include "image/bank_compiler.h"
#include "image/image_messages.h"
#include "update/update_lock.h"
#include "lang/file_messages.h"
#include "options/soft_options.h"
#include "options/version_check.h"
#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"
#include "shell/AppWindows.h"
#include "common/product.h"

namespace ui {

namespace {
constexpr int kMsgProjectNotValid = 18;
}  // namespace

TFZozevorideeFirmWare::TFZozevorideeFirmWare(AppContext& ctx,
                                             const std::filesystem::path& dir_program)
    : ctx_(ctx) {
  setObjectName("TFZozevorideeFirmWare");
  FormCreate(dir_program);
  profinet_file_name_ = new TFProfinetFileName(ctx_, this);
}

QPushButton* TFZozevorideeFirmWare::make_button(const char* name, int x, int y, int w, int h,
                                                bool visible) {
  auto* b = new QPushButton(this);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, w, h);
  if (!visible) b->hide();  // the others show with the window
  b->setIconSize(QSize(24, 24));
  connect(b, &QPushButton::clicked, this, &TFZozevorideeFirmWare::Btn_Click);
  return b;
}

void TFZozevorideeFirmWare::lay_out() {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  apply_window_style(this);
  title_ = make_title_panel(this);
  L_Begin = place_label(this, "L_Begin", 16, 84);
  Shape2 = new QFrame(this);
  Shape2->setObjectName("Shape2");
  Shape2->setFrameShape(QFrame::Box);
  Shape2->setGeometry(80, 70, 348, 36);
  L_Name_Conf = place_label(this, "L_Name_Conf", 87, 75);
  L_Name_Conf_L2 = place_label(this, "L_Name_Conf_L2", 87, 88);
  L_Name_Conf->setTextFormat(Qt::PlainText);  // a configuration name is the user's text
  L_Name_Conf_L2->setTextFormat(Qt::PlainText);

  Btn_Info = make_button("Btn_Info", 516, 8, 50, 50, true);
  Btn_Info->setIcon(standard_icon(QStyle::SP_MessageBoxInformation));
  Btn_Opz = make_button("Btn_Opz", 574, 8, 50, 50, true);
  Btn_Opz->setIcon(standard_icon(QStyle::SP_FileDialogDetailedView));
  Btn_Close = make_button("Btn_Close", 632, 8, 50, 50, true);
  Btn_Close->setIcon(standard_icon(QStyle::SP_DialogCloseButton));

  LL_Update = place_label(this, "LL_Update", 208, 19);
  LL_Update->setOpenExternalLinks(false);
  LL_Update->hide();
  connect(LL_Update, &QLabel::linkActivated, this,
          [this](const QString& url) { ctx_.open_url(ss(url)); });

  for (int i = 0; i < 8; ++i) {
    const QByteArray name = "L_Step_" + QByteArray::number(i + 1);
    L_Step[static_cast<std::size_t>(i)] = place_label(this, name.constData(), 16, 128 + 44 * i);
    if (i >= 4) L_Step[static_cast<std::size_t>(i)]->hide();  // the others show with the window
  }
  // Step buttons: rows 44 pixels apart, each step label 16 pixels below its buttons' top.
  Btn_New = make_button("Btn_New", 80, 112, 170, 36, true);
  Btn_New->setIcon(standard_icon(QStyle::SP_FileIcon));
  Btn_Open = make_button("Btn_Open", 258, 112, 170, 36, true);
  Btn_Open->setIcon(standard_icon(QStyle::SP_DirOpenIcon));
  Btn_Prm_Gen = make_button("Btn_Prm_Gen", 80, 156, 170, 36, true);
  Btn_Prm_Gen->setIcon(standard_icon(QStyle::SP_ComputerIcon));
  Btn_EtherNetIP_Access = make_button("Btn_EtherNetIP_Access", 80, 200, 170, 36, true);
  Btn_EtherNetIP_Access->setIcon(standard_icon(QStyle::SP_DriveNetIcon));
  Btn_CreateBin = make_button("Btn_CreateBin", 80, 244, 170, 36, true);
  Btn_CreateBin->setIcon(standard_icon(QStyle::SP_ArrowDown));

  Btn_PROFINET_XML = make_button("Btn_PROFINET_XML", 258, 156, 170, 36, false);
  Btn_SNMP_Trap = make_button("Btn_SNMP_Trap", 258, 200, 170, 36, false);
  Btn_SNMP_MIB = make_button("Btn_SNMP_MIB", 258, 244, 170, 36, false);
  Btn_MQTT_Set_Topic = make_button("Btn_MQTT_Set_Topic", 80, 288, 170, 36, false);
  Btn_CAN_Rec_Frame = make_button("Btn_CAN_Rec_Frame", 258, 288, 170, 36, false);
  Btn_CAN_Send_Frame = make_button("Btn_CAN_Send_Frame", 436, 288, 170, 36, false);
  Btn_KNX_Access = make_button("Btn_KNX_Access", 80, 332, 170, 36, false);
  Btn_BACnet_SetAccess = make_button("Btn_BACnet_SetAccess", 258, 332, 170, 36, false);
  Btn_BACnet_EDE_File = make_button("Btn_BACnet_EDE_File", 436, 332, 170, 36, false);
  Btn_PROFIBUS_GSD = make_button("Btn_PROFIBUS_GSD", 80, 376, 170, 36, false);
  Btn_SDO_Server_CANopen = make_button("Btn_SDO_Server_CANopen", 258, 376, 170, 36, false);
  Btn_SDO_Client_CANopen = make_button("Btn_SDO_Client_CANopen", 436, 376, 170, 36, false);
  Btn_PDO_CANopen = make_button("Btn_PDO_CANopen", 80, 420, 170, 36, false);
  Btn_CANopen_EDS = make_button("Btn_CANopen_EDS", 258, 420, 170, 36, false);

  // The vendor link sits at the height of step label 4.
  L_Velmor = place_label(this, "L_Velmor", 565, L_Step[3]->y());
  L_Velmor->setCursor(Qt::PointingHandCursor);
  L_Velmor->installEventFilter(this);
  // The link text first, once: interaction flags on a plain-text label would
  // lay out a text document that the link text then replaces.
  set_link_label(L_Velmor, QStringLiteral("#"), QString::fromLatin1(product::kVendorHost),
                 QStringLiteral("color: rgb(128,128,128);"));
  L_Velmor->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(L_Velmor, &QLabel::linkActivated, this,
          [this](const QString&) { ctx_.open_url(options::vendor_home_url()); });

  Shape1 = new QFrame(this);
  Shape1->setObjectName("Shape1");
  Shape1->setFrameShape(QFrame::HLine);
  Shape1->setGeometry(10, Btn_CreateBin->y() + 51, 674, 1);
  setFixedSize(694, Btn_CreateBin->y() + 152);
  centre_on_screen();
}

// The window opens centred on the screen it appears on (the window manager
// would otherwise put it in a corner).
void TFZozevorideeFirmWare::centre_on_screen() {
  if (QScreen* sc = screen()) {
    const QRect area = sc->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

void TFZozevorideeFirmWare::FormCreate(const std::filesystem::path& dir_program) {
  lay_out();
  app::AppState& s = ctx_.state;
  // Directories, settings, language and the last configuration.
  app::start_up(s, dir_program);
  timer_update_.setObjectName("Timer_Update");
  timer_update_.setSingleShot(true);
  connect(&timer_update_, &QTimer::timeout, this, &TFZozevorideeFirmWare::Timer_UpdateTimer);
  version_check_ = [] { return options::Check_Version(); };
  apply_timer_state();
  setWindowTitle(QString::fromLatin1(product::kVendorHost) +
                 QString::fromLatin1(product::kWindowTitleTail));
  set_label_text(title_.L_SW_Desc, QString::fromLatin1(product::kDescription));
  Set_Lang();
  Set_Files();
  s.row_copy_buffer = {};
}

void TFZozevorideeFirmWare::apply_timer_state() {
  const auto& c = ctx_.state.Conf_Settings;
  update_timer_.set_enabled(c.enable_internet && c.enable_update);
  schedule_timer();
}

void TFZozevorideeFirmWare::schedule_timer() {
  // A coarse timer of this length may fire up to a second early; the check
  // must never come before its interval has passed.
  timer_update_.setTimerType(Qt::PreciseTimer);
  if (update_timer_.enabled())
    timer_update_.start(static_cast<int>(update_timer_.remaining_ms()));
  else
    timer_update_.stop();
}

void TFZozevorideeFirmWare::Timer_UpdateTimer() {
  timer_update_.stop();
  const bool newer = update_timer_.Timer_UpdateTimer(version_check_);
  if (newer) set_update_notice_text();
  LL_Update->setVisible(update_timer_.notice_visible());
  schedule_timer();
}

void TFZozevorideeFirmWare::set_update_notice_text() {
  set_link_label(LL_Update, qs(options::download_page_url()), qs(ctx_.state.text(19)));
}

void TFZozevorideeFirmWare::Update_Device() {
  auto& s = ctx_.state;
  // The compile is part of the update path: it waits for an update of this
  // program folder that is running. A folder where no lock file can be made
  // (read-only, said at start) does not keep the banks from being compiled.
  common::FileLock lock;
  common::WriteResult lock_failure;
  update::lock_program_folder_waiting(lock, s.Dir_Program, ctx_.messenger, s.Lang_Table,
                                      lock_failure);
  const image::BuildResult r = image::build_bank_files(s.Active_Project_Dir);
  lock.release();
  if (r.compile.ok() && r.written && !r.write.ok()) {
    // The configuration compiled but its bank files could not be written: said
    // at once; the dialog opens all the same, since a firmware-only transfer
    // needs no bank file, and refuses a transfer that includes the configuration.
    ctx_.messenger.error(image::failure_message(r, s.Lang_Table));
    std::vector<common::WriteResult> unwritten;
    for (const common::WriteResult* w : {&r.write.bank1, &r.write.bank2})
      if (!w->ok) unwritten.push_back(*w);
    if (windows_) windows_->run_boot(product::kUpdateFormType, std::move(unwritten));
    return;
  }
  // The update dialog never opens over unreadable project files.
  if (!image::report_build(r, s.Lang_Table, ctx_.messenger)) return;
  if (windows_) windows_->run_boot(product::kUpdateFormType);
}

void TFZozevorideeFirmWare::show_project_labels() {
  const auto& s = ctx_.state;
  if (s.Active_Project.empty()) {
    set_label_text(L_Name_Conf, qs(s.text(9)));
    set_label_text(L_Name_Conf_L2, qs(s.text(10)));
  } else {
    set_label_text(L_Name_Conf, qs(s.text(11)));
    set_label_text(L_Name_Conf_L2, qs(s.Active_Project));
  }
  for (QLabel* l : {L_Name_Conf, L_Name_Conf_L2}) elide_in_frame(l);
}

// A text longer than the project frame is cut with an ellipsis; the whole
// text is the tooltip then.
void TFZozevorideeFirmWare::elide_in_frame(QLabel* label) {
  constexpr int kFrameRight = 80 + 348 - 6;
  const int room = kFrameRight - label->x();
  // The label is as wide as its text: one that fits needs no second measuring.
  if (label->width() <= room) {
    label->setToolTip(QString());
    return;
  }
  const QString full = label->text();
  const QString shown = label->fontMetrics().elidedText(full, Qt::ElideMiddle, room);
  label->setToolTip(shown == full ? QString() : full);
  if (shown == full) return;
  label->setText(shown);
  label->adjustSize();
}

void TFZozevorideeFirmWare::Set_Lang() {
  const auto& s = ctx_.state;
  auto t = [&](int e) { return qs(s.text(e)); };
  set_label_text(L_Begin, t(0));
  for (int i = 0; i < 8; ++i) set_label_text(L_Step[static_cast<std::size_t>(i)], t(1 + i));
  show_project_labels();
  set_hint(Btn_Info, t(12));
  Btn_Info->setAccessibleName(t(12).trimmed());
  set_hint(Btn_Opz, t(13));
  Btn_Opz->setAccessibleName(t(13).trimmed());
  set_hint(Btn_Close, t(14));
  Btn_Close->setAccessibleName(t(14).trimmed());
  const std::pair<QPushButton*, int> steps[] = {{Btn_New, 15},
                                                {Btn_Open, 16},
                                                {Btn_Prm_Gen, 20},
                                                {Btn_EtherNetIP_Access, 21},
                                                {Btn_CreateBin, 17},
                                                {Btn_PROFINET_XML, 27},
                                                {Btn_SNMP_Trap, 29},
                                                {Btn_SNMP_MIB, 31},
                                                {Btn_MQTT_Set_Topic, 33},
                                                {Btn_CAN_Rec_Frame, 35},
                                                {Btn_CAN_Send_Frame, 37},
                                                {Btn_KNX_Access, 39},
                                                {Btn_BACnet_SetAccess, 41},
                                                {Btn_BACnet_EDE_File, 43},
                                                {Btn_PROFIBUS_GSD, 45},
                                                {Btn_SDO_Server_CANopen, 47},
                                                {Btn_SDO_Client_CANopen, 49},
                                                {Btn_PDO_CANopen, 51},
                                                {Btn_CANopen_EDS, 53}};
  const int hints[] = {22, 23, 24, 25, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    set_caption(steps[i].first, t(steps[i].second));
    set_hint(steps[i].first, t(hints[i]));
  }
  // The notice gets its text when a check shows it; a shown one follows the language.
  if (!LL_Update->isHidden()) set_update_notice_text();
  if (profinet_file_name_) profinet_file_name_->Set_Lang();
}

void TFZozevorideeFirmWare::Change_Language() {
  Set_Lang();
  if (windows_)
    for (LangWindow* w : windows_->language_order())
      if (w && w != this) w->Set_Lang();
}

void TFZozevorideeFirmWare::Save_Setting() {
  auto& s = ctx_.state;
  s.Conf_Settings.Active_Project = s.Active_Project;
  common::WriteResult r = app::write_settings(s.Dir_Program, s.Conf_Settings);
  if (!r.ok) ctx_.messenger.error(lang::write_error_text(r, s.Lang_Table));
}

void TFZozevorideeFirmWare::closeEvent(QCloseEvent* e) {
  Save_Setting();
  e->accept();
}

void TFZozevorideeFirmWare::Create_New_Project() {
  if (!windows_ || !windows_->new_project) return;
  if (windows_->new_project->run() == QDialog::Accepted) show_project_labels();
}

void TFZozevorideeFirmWare::Open_Project() {
  if (!windows_ || !windows_->open_conf) return;
  TFOpenConf& d = *windows_->open_conf;
  if (d.run() != QDialog::Accepted) return;
  ctx_.state.set_active_project(d.Name_Conf);
  show_project_labels();
}

void TFZozevorideeFirmWare::Btn_Click() {
  QObject* b = sender();
  if (b == Btn_New) return Create_New_Project();
  if (b == Btn_Open) return Open_Project();
  if (b == Btn_Close) {
    close();
    return;
  }
  if (b == Btn_Info) {
    if (windows_) windows_->run_about();
    return;
  }
  if (b == Btn_Opz) {
    if (windows_ && windows_->run_options()) {
      Save_Setting();
      apply_timer_state();
    }
    return;
  }
  if (!ctx_.state.has_project()) {
    ctx_.messenger.error(ctx_.state.text(kMsgProjectNotValid));
    return;
  }
  if (b == Btn_CreateBin) return Update_Device();
  if (Run_Desc_Writer(b)) return;
  if (windows_) windows_->run_step(b->objectName().toStdString());
}

// ---- Description-file writers: actions of the dormant writer buttons ----

bool TFZozevorideeFirmWare::Run_Desc_Writer(QObject* b) {
  // The writer buttons and the registry's names of the files they save.
  const std::pair<QObject*, const char*> writers[] = {{Btn_PROFINET_XML, "gsdml"},
                                                      {Btn_PROFIBUS_GSD, "gsd"},
                                                      {Btn_SNMP_MIB, "mib"},
                                                      {Btn_BACnet_EDE_File, "ede"},
                                                      {Btn_CANopen_EDS, "canopen-eds"}};
  for (const auto& [button, name] : writers) {
    if (b != button) continue;
    const descfiles::DescWriter& w = descfiles::desc_writer(name);
    // PROFINET_XML: a composed name is completed in the file-name dialog first.
    std::string composed;
    if (w.composed) {
      if (!profinet_file_name_ || profinet_file_name_->run() != QDialog::Accepted) return true;
      composed = profinet_file_name_->Name_File_XML;
    }
    auto& s = ctx_.state;
    // Writing a description file reads the whole project: busy while it works.
    BusyCursor busy;
    BusyMessenger messenger(ctx_.messenger, busy);
    BusyFileDialogs file_dialogs(ctx_.file_dialogs, busy);
    descfiles::save_description_file(
        w, {s.Active_Project_Dir, s.Active_Project, s.Lang_Table, messenger, file_dialogs},
        composed);
    return true;
  }
  return false;
}

// ---- end of the description-file writers ----

}  // namespace ui

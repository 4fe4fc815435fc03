/*
 * Runs the software options dialog with three tabs: language, connection with the update check,
 * and software options. Each non-spontaneous show reloads state: the language in use and check
 * boxes from the settings, and the language file list from the language folder. It also clears any
 * earlier check result. Choosing a language slot, by click or keyboard through the event filter,
 * loads the new language table at once and relabels. Only OK writes the settings, through
 * store_options; Cancel just rejects. The version check runs synchronously on the injected HTTP
 * client, or on the one the dialog owns.
 */
#include "options/TFSoftOptions.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QShowEvent>

namespace ui {

namespace {

// Side of a flag picture's square. Larger pictures are scaled down to fit; smaller ones are shown
// centred at their own size.
constexpr int kPicture = 48;
// Slots 1 to 3 form the left column, 4 to 6 the right one (tab-page coordinates).
constexpr int kPictureLeft[options::kLanguageSlots] = {24, 26, 24, 254, 254, 254};
// Index k holds slot k + 1.
constexpr int kPictureTop[options::kLanguageSlots] = {40, 94, 148, 40, 94, 148};
// Offset of a name from its picture. Example: slot 1's picture at (24, 40) puts its name at (80,
// 56).
constexpr int kLabelDx = 56, kLabelDy = 16;
// Width used to centre the page label and to size the check boxes and the no-languages text.
constexpr int kPageWidth = 476;
constexpr int kMsgNoLanguageFiles = 322;  // followed by the LANGUAGE folder
// The navigation row sits under the third row of pictures, which ends at 148 + 48 = 196.
constexpr int kNavTop = 206, kNavWidth = 90, kNavHeight = 26;

QCheckBox* make_check(QWidget* parent, const char* name, int x, int y) {
  auto* c = new QCheckBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  // Subtracting 2x leaves the right margin equal to the left one: x 24 gives a width of 428.
  c->setGeometry(x, y, kPageWidth - 2 * x, 20);
  return c;
}

QPushButton* make_button(QWidget* parent, const char* name, QRect r) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(r);
  // With auto-default off, Enter goes to the default button (OK) rather than to whichever button
  // has focus.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TFSoftOptions::TFSoftOptions(AppContext& ctx, QWidget* parent,
                             std::function<void()> change_language)
    : CfDialog(ctx, "TFSoftOptions", parent, Build::OnFirstShow),
      change_language_(std::move(change_language)),
      own_client_(std::make_unique<common::SystemHttpClient>()) {
  // own_client_ is always created, so Check_Version has a client even if set_version_source is
  // never called.
  setFixedSize(500, 392);
  Set_Lang();  // the caption; the rest once built
}

void TFSoftOptions::build_ui() {
  PC_Options = new QTabWidget(this);
  PC_Options->setObjectName("PC_Options");
  PC_Options->setGeometry(8, 66, 484, 276);
  // The pages are created without a parent; addTab reparents them to the tab widget.
  TS_Language = new QWidget;
  TS_Language->setObjectName("TS_Language");
  TS_Connection = new QWidget;
  TS_Connection->setObjectName("TS_Connection");
  TS_Software = new QWidget;
  TS_Software->setObjectName("TS_Software");
  PC_Options->addTab(TS_Language, QString());
  PC_Options->addTab(TS_Connection, QString());
  PC_Options->addTab(TS_Software, QString());
  build_language_page(TS_Language);
  build_connection_page(TS_Connection);
  build_software_page(TS_Software);

  Btn_OK = make_button(this, "Btn_OK", {326, 354, 80, 28});
  Btn_OK->setDefault(true);
  Btn_Cancel = make_button(this, "Btn_Cancel", {412, 354, 80, 28});
  connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

  // This is overridden on every non-spontaneous show, which makes the language tab current.
  PC_Options->setCurrentWidget(TS_Connection);
}

void TFSoftOptions::build_language_page(QWidget* page) {
  L_Sel_Lang = place_label(page, "L_Sel_Lang", 24, 12);
  for (int k = 0; k < options::kLanguageSlots; ++k) {
    // Object names are 1-based, to match the slot numbers passed to choose_slot.
    const QByteArray n = QByteArray::number(k + 1);
    QLabel* img = place_label(page, ("Img_Lang_" + n).constData(), kPictureLeft[k], kPictureTop[k]);
    img->resize(kPicture, kPicture);
    img->setAlignment(Qt::AlignCenter);
    QLabel* lbl = place_label(page, ("L_Lang_" + n).constData(), kPictureLeft[k] + kLabelDx,
                              kPictureTop[k] + kLabelDy);
    for (QLabel* w : {img, lbl}) {
      w->setCursor(Qt::PointingHandCursor);
      // The filter sits on both the picture and the name, so eventFilter can map either one back
      // to its slot.
      w->installEventFilter(this);
      // Both stay hidden until show_page finds a file for the slot.
      w->hide();
    }
    // The name takes the keyboard: Tab reaches it, Enter or Space chooses it.
    lbl->setFocusPolicy(Qt::StrongFocus);
    lbl->setStyleSheet(QStringLiteral("QLabel:focus { border: 1px dotted palette(text); }"));
    Img_Lang[static_cast<std::size_t>(k)] = img;
    L_Lang[static_cast<std::size_t>(k)] = lbl;
  }
  Btn_Prev = make_button(page, "Btn_Prev", {24, kNavTop, kNavWidth, kNavHeight});
  Btn_Next =
      make_button(page, "Btn_Next", {kPageWidth - 24 - kNavWidth, kNavTop, kNavWidth, kNavHeight});
  // x 0 is temporary: show_page and Set_Lang centre the label once its text is set.
  L_Page_Lang = place_label(page, "L_Page_Lang", 0, kNavTop + 6);
  L_No_Languages = place_label(page, "L_No_Languages", 24, 40);
  L_No_Languages->setWordWrap(true);
  L_No_Languages->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the path can be copied
  L_No_Languages->hide();
  connect(Btn_Prev, &QPushButton::clicked, this, &TFSoftOptions::Btn_PrevNextClick);
  connect(Btn_Next, &QPushButton::clicked, this, &TFSoftOptions::Btn_PrevNextClick);
}

void TFSoftOptions::build_connection_page(QWidget* page) {
  CB_En_Con = make_check(page, "CB_En_Con", 24, 24);
  CB_Update = make_check(page, "CB_Update", 24, 52);
  Btn_Check_Update = make_button(page, "Btn_Check_Update", {24, 88, 220, 28});
  LL_Check_Update = place_label(page, "LL_Check_Update", 24, 132);
  // Activation then goes only through the linkActivated handler below, to ctx_.open_url, rather
  // than Qt opening the link itself.
  LL_Check_Update->setOpenExternalLinks(false);
  LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                           Qt::LinksAccessibleByKeyboard);
  LL_Check_Update->hide();
  connect(LL_Check_Update, &QLabel::linkActivated, this, [this](const QString& url) {
    if (ctx_.open_url) ctx_.open_url(ss(url));
  });
  connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
  // Toggling either box re-evaluates which connection controls are enabled.
  for (QCheckBox* c : {CB_En_Con, CB_Update})
    connect(c, &QCheckBox::toggled, this, &TFSoftOptions::set_enabled_states);
}

void TFSoftOptions::build_software_page(QWidget* page) {
  CB_Soft_Set_Jump_Table = make_check(page, "CB_Soft_Set_Jump_Table", 24, 24);
  CB_DoubleClick_Auto_Size = make_check(page, "CB_DoubleClick_Auto_Size", 24, 52);
  // These are wired to the same update, because connection_enables receives all four box states.
  for (QCheckBox* c : {CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
    connect(c, &QCheckBox::toggled, this, &TFSoftOptions::set_enabled_states);
}

void TFSoftOptions::set_version_source(common::HttpClient& client,
                                       std::optional<options::VendorEndpoint> endpoint) {
  // Stores a pointer only; the dialog does not own the client, hence the header's rule that it
  // outlive the dialog.
  client_ = &client;
  endpoint_ = std::move(endpoint);
}

bool TFSoftOptions::Check_Version() {
  // Without an injected endpoint, options::vendor_endpoint() is looked up at each call.
  common::HttpClient& client = client_ ? *client_ : *own_client_;
  return options::Check_Version(client, endpoint_ ? *endpoint_ : options::vendor_endpoint());
}

void TFSoftOptions::Set_Lang() {
  const lang::LangTable& t = ctx_.state.Lang_Table;
  // The constructor calls this before any widget exists, so only the title is set until the dialog
  // is built.
  setWindowTitle(tr_entry(300));
  if (!is_built()) return;
  set_label_text(title_.L_SW_Desc, tr_entry(301));
  PC_Options->setTabText(PC_Options->indexOf(TS_Language), tr_entry(302));
  PC_Options->setTabText(PC_Options->indexOf(TS_Connection), tr_entry(303));
  PC_Options->setTabText(PC_Options->indexOf(TS_Software), tr_entry(319));
  // Uses the dialog's own Language_In_Use_, so the label shows a choice that OK has not yet
  // stored.
  set_label_text(L_Sel_Lang, qs(options::selected_language_label(t, Language_In_Use_)));
  // Before the first showing there are no pages yet; while the dialog is open
  // the label keeps telling the page actually shown.
  if (isVisible())
    set_label_text(L_Page_Lang,
                   qs(options::page_label(t, pages_.Show_Page(), pages_.page_count())));
  else
    set_label_text(L_Page_Lang, qs(options::page_label(t, 1, 1)));
  // Centres the label from its width after the new text. Example: 120 pixels wide gives x = (476 -
  // 120) / 2 = 178.
  L_Page_Lang->move((kPageWidth - L_Page_Lang->width()) / 2, L_Page_Lang->y());
  set_caption(Btn_Prev, tr_entry(307));
  set_caption(Btn_Next, tr_entry(308));
  set_caption(CB_En_Con, tr_entry(309));
  set_caption(CB_Update, tr_entry(310));
  set_caption(Btn_Check_Update, tr_entry(311));
  set_caption(Btn_OK, tr_entry(312));
  set_caption(Btn_Cancel, tr_entry(313));
  set_caption(CB_Soft_Set_Jump_Table, tr_entry(320));
  set_caption(CB_DoubleClick_Auto_Size, tr_entry(321));
  // Renders the earlier check result again in the new language, but only if a check ran during
  // this showing.
  if (last_check_) show_check_result();
}

void TFSoftOptions::showEvent(QShowEvent* e) {
  if (!e->spontaneous()) {
    const app::ConfSettings& s = ctx_.state.Conf_Settings;
    // Works on a copy of the language; the settings change only in Btn_OKClick.
    Language_In_Use_ = s.language;
    // Reads the folder again and goes back to page 1, so files added while the dialog was closed
    // appear.
    pages_.rebuild(ctx_.state.Dir_Language);
    show_page();
    // Drops the earlier showing's result, so Set_Lang will not render a stale one.
    last_check_.reset();
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    const options::OptionChecks c = options::checks_from_settings(s);
    CB_En_Con->setChecked(c.CB_En_Con);
    CB_Update->setChecked(c.CB_Update);
    CB_Soft_Set_Jump_Table->setChecked(c.CB_Soft_Set_Jump_Table);
    CB_DoubleClick_Auto_Size->setChecked(c.CB_DoubleClick_Auto_Size);
    // Called explicitly because setChecked emits toggled only when the state actually changes.
    set_enabled_states();
  }
  CfDialog::showEvent(e);
}

void TFSoftOptions::show_page() {
  const lang::LangTable& t = ctx_.state.Lang_Table;
  const options::LanguagePageView v = pages_.view();
  set_label_text(L_Sel_Lang, qs(options::selected_language_label(t, Language_In_Use_)));
  set_label_text(L_Page_Lang, qs(options::page_label(t, v.page, v.page_count)));
  L_Page_Lang->move((kPageWidth - L_Page_Lang->width()) / 2, L_Page_Lang->y());
  Btn_Prev->setVisible(v.prev_visible);
  Btn_Next->setVisible(v.next_visible);
  // Without any language file there are no pages: say where the files go.
  const bool none = v.page_count == 0;
  L_No_Languages->setVisible(none);
  L_Page_Lang->setVisible(!none);
  if (none) {
    Btn_Next->hide();
    L_No_Languages->setText(qs(t.text(kMsgNoLanguageFiles)) +
                            QString::fromStdWString(ctx_.state.Dir_Language.wstring()));
    L_No_Languages->setGeometry(24, 40, kPageWidth - 48, 120);
  }
  // Slots past the last file arrive with visible false, so names and pictures left over from a
  // fuller page are hidden.
  for (std::size_t k = 0; k < v.entries.size(); ++k) {
    const options::LanguageSlot& slot = v.entries[k];
    L_Lang[k]->setVisible(slot.visible);
    if (slot.visible) set_label_text(L_Lang[k], qs(slot.name));
    QPixmap pm;
    // A picture that cannot be decoded is hidden like a missing one.
    const bool shown = slot.visible && !slot.picture.empty() &&
                       pm.load(QString::fromStdString(slot.picture.string()));
    if (shown) {
      // Only shrinks, keeping the aspect ratio. Example: 64 by 32 becomes 48 by 24.
      if (pm.width() > kPicture || pm.height() > kPicture)
        pm = pm.scaled(kPicture, kPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      Img_Lang[k]->setPixmap(pm);
      Img_Lang[k]->setAccessibleName(qs(slot.name));
    } else {
      // Clears the pixmap so an earlier page's flag is not kept on a hidden slot.
      Img_Lang[k]->clear();
    }
    Img_Lang[k]->setVisible(shown);
  }
}

void TFSoftOptions::Btn_PrevNextClick() {
  // Both buttons share this slot, and sender() tells them apart. next and previous stop at the
  // ends, so extra clicks change nothing.
  if (sender() == Btn_Next)
    pages_.next();
  else
    pages_.previous();
  show_page();
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* e) {
  // Only the name labels take focus, so in practice only they receive these keys.
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      for (int k = 0; k < options::kLanguageSlots; ++k) {
        if (watched == L_Lang[static_cast<std::size_t>(k)]) {
          choose_slot(k + 1);
          return true;
        }
      }
    }
  }
  // Mouse choice works on both the picture and the name of a slot.
  if (e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    for (int k = 0; k < options::kLanguageSlots; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (watched == Img_Lang[i] || watched == L_Lang[i]) {
        choose_slot(k + 1);
        return true;
      }
    }
  }
  return CfDialog::eventFilter(watched, e);
}

void TFSoftOptions::choose_slot(int slot) {
  app::AppState& s = ctx_.state;
  // Returns unchanged if the slot has no file or the user does not answer Yes. On Yes it sets
  // Language_In_Use_ and loads the new table.
  const options::LanguageChoice c = options::choose_language(
      pages_, slot, Language_In_Use_, ctx_.messenger, s.Lang_Table, s.Dir_Language);
  if (!c.changed) return;
  // The new texts hold from now on for every window; the setting changes only on OK.
  if (change_language_)
    change_language_();
  else
    Set_Lang();
  // Sets the label here whichever relabelling path ran above.
  set_label_text(L_Sel_Lang, qs(options::selected_language_label(s.Lang_Table, Language_In_Use_)));
}

options::OptionChecks TFSoftOptions::checks() const {
  // The values follow the field order of OptionChecks.
  return {CB_En_Con->isChecked(), CB_Update->isChecked(), CB_Soft_Set_Jump_Table->isChecked(),
          CB_DoubleClick_Auto_Size->isChecked()};
}

void TFSoftOptions::set_enabled_states() {
  // connection_enables decides from all four current box states. Only CB_Update and
  // Btn_Check_Update are touched.
  const options::ConnectionEnables e = options::connection_enables(checks());
  CB_Update->setEnabled(e.CB_Update);
  Btn_Check_Update->setEnabled(e.Btn_Check_Update);
}

void TFSoftOptions::Btn_Check_UpdateClick() {
  // The exchange blocks this window until it has ended.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Check_Version gives false on every failure, so the cursor is always restored afterwards.
  const bool newer = Check_Version();
  QApplication::restoreOverrideCursor();
  // Kept so that Set_Lang can render the result again after a language change.
  last_check_ = newer;
  show_check_result();
  LL_Check_Update->show();
}

void TFSoftOptions::show_check_result() {
  const options::UpdateCheckText r =
      options::check_update_text(last_check_.value_or(false), ctx_.state.Lang_Table);
  if (r.is_link)
    set_link_label(LL_Check_Update, qs(r.target), qs(r.text));
  else
    set_label_text(LL_Check_Update, qs(r.text));
  // The accessible name is the plain text in both cases; the cursor shows whether the label is
  // clickable.
  LL_Check_Update->setAccessibleName(qs(r.text));
  LL_Check_Update->setCursor(r.is_link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFSoftOptions::Btn_OKClick() {
  // The only place the settings are written. A language chosen and then cancelled stays loaded in
  // Lang_Table, but is not stored.
  options::store_options(ctx_.state.Conf_Settings, Language_In_Use_, checks());
  accept();
}

}  // namespace ui

#pragma once
#include <functional>
#include <string>

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "app/app_state.h"

namespace ui {

// What every window reads: the application state, the message interface, the
// file dialogs and the browser.
struct AppContext {
  app::AppState& state;
  common::Messenger& messenger;
  common::FileDialogs& file_dialogs;
  std::function<void(const std::string& url)> open_url;
};

// A window with language entries.
class LangWindow {
 public:
  virtual ~LangWindow() = default;
  virtual void Set_Lang() = 0;
};

}  // namespace ui

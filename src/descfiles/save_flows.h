#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "descfiles/desc_outcome.h"
#include "lang/lang_table.h"

namespace descfiles {

// What the main window's writer actions work with.
struct FlowContext {
  std::filesystem::path project_dir;  // Active_Project_Dir
  std::string project_name;           // Active_Project
  const lang::LangTable& texts;
  common::Messenger& messenger;
  common::FileDialogs& dialogs;
};

// Entries of the questions and messages.
inline constexpr int kEntryEdeOverwrite = 70;
inline constexpr int kEntryGsdmlOverwrite = 911;
inline constexpr int kEntryGsdOverwrite = 1103;
inline constexpr int kEntryGsdNoParameters = 1104;
inline constexpr int kEntryMibOverwrite = 1105;

// Each action asks for the target, confirms an overwrite where it has a
// question, writes, and reports a failure. The outcome is empty when nothing
// was attempted (cancelled, declined, or a missing parameter file for the GSD).
std::optional<Outcome> Save_GSDML_File(const FlowContext& c, const std::string& composed_name);
std::optional<Outcome> Create_GSD_File(const FlowContext& c);
std::optional<Outcome> Create_MIB_File(const FlowContext& c);
std::optional<Outcome> BACnet_EDE_File(const FlowContext& c);
std::optional<Outcome> Build_EDS_File(const FlowContext& c);

}  // namespace descfiles

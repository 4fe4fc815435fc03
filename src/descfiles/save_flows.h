#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "descfiles/desc_outcome.h"
#include "descfiles/writer_registry.h"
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

// The main window's action of one writer: checks what the writer requires,
// asks for the target, confirms an overwrite where the writer has a question,
// writes, and reports a failure. `composed_name` is the completed name of a
// writer whose name is composed. The outcome is empty when nothing was
// attempted (cancelled, declined, or a required project file missing).
std::optional<Outcome> save_description_file(const DescWriter& writer, const FlowContext& c,
                                             const std::string& composed_name = {});

// The actions of the five writers.
std::optional<Outcome> Save_GSDML_File(const FlowContext& c, const std::string& composed_name);
std::optional<Outcome> Create_GSD_File(const FlowContext& c);
std::optional<Outcome> Create_MIB_File(const FlowContext& c);
std::optional<Outcome> BACnet_EDE_File(const FlowContext& c);
std::optional<Outcome> Build_EDS_File(const FlowContext& c);

}  // namespace descfiles

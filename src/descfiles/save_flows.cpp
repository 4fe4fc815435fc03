#include "descfiles/save_flows.h"

#include "common/file_io.h"
#include "descfiles/canopen_eds_writer.h"
#include "descfiles/ede_writer.h"
#include "descfiles/gsd_writer.h"
#include "descfiles/gsdml_writer.h"
#include "descfiles/mib_writer.h"
#include "project/project_store.h"

namespace descfiles {

namespace fs = std::filesystem;

namespace {

std::optional<Outcome> reported(const FlowContext& c, Outcome o) {
  if (!o.ok()) c.messenger.error(outcome_message(o, c.texts));
  return o;
}

// Only Yes counts as consent.
bool may_replace(const FlowContext& c, const fs::path& target, int entry,
                 bool with_cancel = false) {
  if (!common::exists(target)) return true;
  const std::string& q = c.texts.text(entry);
  const auto a = with_cancel ? c.messenger.ask_yes_no_cancel(q) : c.messenger.ask_yes_no(q);
  return a == common::Messenger::Answer::Yes;
}

}  // namespace

std::optional<Outcome> Save_GSDML_File(const FlowContext& c, const std::string& composed_name) {
  const auto chosen = c.dialogs.save_file("", (c.project_dir / composed_name).string(),
                                          "PROFINET XML (*.xml)|" + composed_name, "");
  if (!chosen) return std::nullopt;
  // A different name typed in the dialog only chooses the directory.
  fs::path dir = fs::path(*chosen).parent_path();
  if (dir.empty()) dir = c.project_dir;
  const fs::path target = dir / composed_name;
  if (!may_replace(c, target, kEntryGsdmlOverwrite)) return std::nullopt;
  return reported(c, write_gsdml_file(c.project_dir, target));
}

std::optional<Outcome> Create_GSD_File(const FlowContext& c) {
  if (!common::exists(project::make_files(c.project_dir).ParGen)) {
    c.messenger.error(c.texts.text(kEntryGsdNoParameters));
    return std::nullopt;
  }
  const auto chosen = c.dialogs.save_file("", c.project_dir.string(),
                                          "Generic Station Description (*.gsd)|*.gsd", "");
  if (!chosen) return std::nullopt;
  const fs::path target = gsd_target_name(*chosen);
  if (!may_replace(c, target, kEntryGsdOverwrite)) return std::nullopt;
  return reported(c, write_gsd_file(c.project_dir, target));
}

std::optional<Outcome> Create_MIB_File(const FlowContext& c) {
  const auto chosen = c.dialogs.save_file("", c.project_dir.string(),
                                          "Management Information Base (*.mib)|*.mib", "mib");
  if (!chosen) return std::nullopt;
  const fs::path target = mib_target_name(*chosen);
  if (!may_replace(c, target, kEntryMibOverwrite)) return std::nullopt;
  return reported(c, write_mib_file(c.project_dir, target));
}

std::optional<Outcome> BACnet_EDE_File(const FlowContext& c) {
  const auto chosen =
      c.dialogs.save_file("", c.project_dir.string(), "CSV (MS-DOS) (*.csv)|*.csv", "");
  if (!chosen) return std::nullopt;
  const fs::path target = ede_target_name(*chosen);
  if (!may_replace(c, target, kEntryEdeOverwrite, true)) return std::nullopt;
  return reported(c, write_ede_file(c.project_dir, c.project_name, target));
}

std::optional<Outcome> Build_EDS_File(const FlowContext& c) {
  const auto chosen =
      c.dialogs.save_file("", c.project_dir.string(), "Electronic Data Sheet (*.eds)|*.eds", "eds");
  if (!chosen) return std::nullopt;
  return reported(c, write_canopen_eds_file(c.project_dir, eds_target_name(*chosen)));
}

}  // namespace descfiles

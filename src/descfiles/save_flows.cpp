/*
 * Runs the interactive save of a description file. save_description_file checks the writer's
 * required project file, gets a target from the file dialog, asks before replacing an existing
 * file, calls the writer and reports a failed outcome. The five named actions only pick a writer
 * from the registry by name.
 */
#include "descfiles/save_flows.h"

#include "common/file_io.h"
#include "project/project_store.h"

namespace descfiles {

namespace fs = std::filesystem;

namespace {

// Only Yes counts as consent.
bool may_replace(const FlowContext& c, const fs::path& target, int entry, bool with_cancel) {
  // A missing target needs no consent; No and Cancel both decline.
  if (!common::exists(target)) return true;
  const std::string& q = c.texts.text(entry);
  const auto a = with_cancel ? c.messenger.ask_yes_no_cancel(q) : c.messenger.ask_yes_no(q);
  return a == common::Messenger::Answer::Yes;
}

// The target the user chooses; empty when the dialog is cancelled.
std::optional<fs::path> choose_target(const DescWriter& w, const FlowContext& c,
                                      const std::string& composed_name) {
  // A freely chosen name goes through the writer's target_name, e.g. out becomes out.mib for the
  // MIB writer.
  if (!w.composed) {
    const auto chosen = c.dialogs.save_file("", c.project_dir.string(), w.filter, w.default_ext);
    if (!chosen) return std::nullopt;
    return fs::path(w.target_name(*chosen));
  }
  // The dialog opens on the composed name in the project directory, and that name is appended to
  // the writer's filter text.
  const auto chosen = c.dialogs.save_file("", (c.project_dir / composed_name).string(),
                                          w.filter + composed_name, w.default_ext);
  if (!chosen) return std::nullopt;
  // A different name typed in the dialog only chooses the directory.
  fs::path dir = fs::path(*chosen).parent_path();
  // A bare file name has no parent, so the project directory is used.
  if (dir.empty()) dir = c.project_dir;
  return dir / composed_name;
}

}  // namespace

std::optional<Outcome> save_description_file(const DescWriter& w, const FlowContext& c,
                                             const std::string& composed_name) {
  // `required` is a pointer to a ProjectFiles member, applied to this project's files.
  if (w.required && !common::exists(project::make_files(c.project_dir).*w.required)) {
    c.messenger.error(c.texts.text(w.missing_required_entry));
    return std::nullopt;
  }
  const auto target = choose_target(w, c, composed_name);
  if (!target) return std::nullopt;
  // An overwrite_entry of 0 means no question is asked and an existing file is replaced.
  if (w.overwrite_entry != 0 &&
      !may_replace(c, *target, w.overwrite_entry, w.overwrite_with_cancel))
    return std::nullopt;
  Outcome o = w.write(c.project_dir, c.project_name, *target);
  // The failed outcome is still returned after the message, so the caller can tell a failed
  // attempt from one never made.
  if (!o.ok()) c.messenger.error(outcome_message(o, c.texts));
  return o;
}

std::optional<Outcome> Save_GSDML_File(const FlowContext& c, const std::string& composed_name) {
  return save_description_file(desc_writer("gsdml"), c, composed_name);
}

std::optional<Outcome> Create_GSD_File(const FlowContext& c) {
  return save_description_file(desc_writer("gsd"), c);
}

std::optional<Outcome> Create_MIB_File(const FlowContext& c) {
  return save_description_file(desc_writer("mib"), c);
}

std::optional<Outcome> BACnet_EDE_File(const FlowContext& c) {
  return save_description_file(desc_writer("ede"), c);
}

std::optional<Outcome> Build_EDS_File(const FlowContext& c) {
  return save_description_file(desc_writer("canopen-eds"), c);
}

}  // namespace descfiles

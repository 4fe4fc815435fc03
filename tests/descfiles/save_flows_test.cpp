/*
 * Drives the save flows that ask for a target through FileDialogs, confirm overwrites through the
 * Messenger and then write a description file. Flow bundles a temporary project with a language
 * table, a RecordingMessenger whose queued answers reply to questions and whose log records every
 * message, and the scripted Dialogs below. Its FlowContext hands all of them to each flow. The
 * tests check the dialog arguments, the questions and errors shown, and what ends up on disk.
 */
#include "descfiles/save_flows.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "desc_fixture.h"
#include "support/recording_messenger.h"

namespace {

using Answer = common::Messenger::Answer;
using Kind = common::RecordingMessenger::Entry::Kind;
using desctest::Project;
using testing_support::read_bytes;

// Scripted file dialogs: every save request is recorded as dir|filter|ext, and the queued answers
// are returned in order. An empty queue answers as a cancelled dialog. The filter itself holds a
// description and a pattern separated by |, so each record shows four fields.
struct Dialogs : common::FileDialogs {
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> asked;
  std::optional<std::string> open_file(const std::string&, const std::string&,
                                       const std::string&) override {
    // Every call reports a cancelled dialog.
    return std::nullopt;
  }
  std::optional<std::string> save_file(const std::string&, const std::string& dir,
                                       const std::string& filter, const std::string& ext) override {
    asked.push_back(dir + "|" + filter + "|" + ext);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

struct Flow : Project {
  lang::LangTable texts;
  common::RecordingMessenger messages;
  Dialogs dialogs;
  // Declared after texts, messages and dialogs so that those members are built before ctx takes
  // them; dir comes from the Project base, which is built first.
  descfiles::FlowContext ctx{dir, "Plant", texts, messages, dialogs};
};

// For GSDML the dialog starts at the given name inside the project directory, uses that name as
// the filter pattern and passes no default extension. The typed name is ignored and only its
// directory is used, so the file keeps the required name in the temporary directory.
TEST(SaveFlows, GsdmlTypedNameOnlyChoosesTheDirectory) {
  Flow f;
  const std::string name = "GSDML-V2.31-Velmor-GW40810-20240115.xml";
  f.dialogs.answers.push_back((f.tmp / "other.xml").string());
  ASSERT_TRUE(descfiles::Save_GSDML_File(f.ctx, name));
  EXPECT_EQ(f.dialogs.asked.at(0), (f.dir / name).string() + "|PROFINET XML (*.xml)|" + name + "|");
  EXPECT_TRUE(std::filesystem::exists(f.tmp / name));
  EXPECT_FALSE(std::filesystem::exists(f.tmp / "other.xml"));
  EXPECT_TRUE(f.messages.log.empty());
}

TEST(SaveFlows, OverwriteQuestions) {
  struct Case {
    const char* what;
    std::optional<descfiles::Outcome> (*run)(const descfiles::FlowContext&);
    const char* file;
    Kind kind;
    int entry;
  } cases[] = {
      {"gsd", &descfiles::Create_GSD_File, "x.gsd", Kind::YesNo, 1103},
      {"mib", &descfiles::Create_MIB_File, "x.mib", Kind::YesNo, 1105},
      {"ede", &descfiles::BACnet_EDE_File, "x.csv", Kind::YesNoCancel, 70},
  };
  // Every answer is tried for every flow, Cancel included for the Yes/No questions. Only Yes goes
  // on to write and return an Outcome; No and Cancel return no value and leave the old content.
  // The EDE flow's question has a Cancel button and uses entry 70; the others use 1103 and 1105.
  for (const auto& c : cases)
    for (Answer a : {Answer::No, Answer::Cancel, Answer::Yes}) {
      Flow f;
      // ParGen.xml is present so the GSD flow does not stop at its missing-file message before the
      // question.
      f.put("ParGen.xml", "<Par_Gen/>");
      const auto target = f.out(c.file);
      testing_support::write_bytes(target, "keep");
      // The dialog picks the existing file, and the messenger answers the single question that
      // must follow.
      f.dialogs.answers.push_back(target.string());
      f.messages.answers.push_back(a);
      const auto o = c.run(f.ctx);
      ASSERT_EQ(f.messages.log.size(), 1u) << c.what;
      EXPECT_EQ(f.messages.log[0].kind, c.kind) << c.what;
      EXPECT_EQ(f.messages.log[0].text, f.texts.text(c.entry)) << c.what;
      EXPECT_EQ(o.has_value(), a == Answer::Yes) << c.what;
      EXPECT_EQ(read_bytes(target) == "keep", a != Answer::Yes) << c.what;
    }
}

// Four bare names are queued, one per flow in call order. Only the MIB and EDS dialogs pass a
// default extension, yet every file is found with its extension, so the flows add it themselves.
TEST(SaveFlows, DialogFiltersAndNameRules) {
  Flow f;
  f.put("ParGen.xml", "<Par_Gen/>");
  for (const char* n : {"a", "b", "c", "d"}) f.dialogs.answers.push_back(f.out(n).string());
  ASSERT_TRUE(descfiles::Create_GSD_File(f.ctx));
  ASSERT_TRUE(descfiles::Create_MIB_File(f.ctx));
  ASSERT_TRUE(descfiles::BACnet_EDE_File(f.ctx));
  ASSERT_TRUE(descfiles::Build_EDS_File(f.ctx));
  const std::string d = f.dir.string();
  EXPECT_EQ(f.dialogs.asked,
            (std::vector<std::string>{d + "|Generic Station Description (*.gsd)|*.gsd|",
                                      d + "|Management Information Base (*.mib)|*.mib|mib",
                                      d + "|CSV (MS-DOS) (*.csv)|*.csv|",
                                      d + "|Electronic Data Sheet (*.eds)|*.eds|eds"}));
  for (const char* n : {"a.gsd", "b.mib", "c.csv", "d.eds"})
    EXPECT_TRUE(std::filesystem::exists(f.out(n))) << n;
  // The EDS has no question of its own: an existing file is replaced.
  f.dialogs.answers.push_back(f.out("d.eds").string());
  // The answer can be queued before the old file is written because the dialog is only consulted
  // when the flow runs.
  testing_support::write_bytes(f.out("d.eds"), "old");
  ASSERT_TRUE(descfiles::Build_EDS_File(f.ctx));
  EXPECT_NE(read_bytes(f.out("d.eds")), "old");
  // No question or error was shown in any of the five runs.
  EXPECT_TRUE(f.messages.log.empty());
}

// Each refusal is checked in turn on one fresh project that has no project files.
TEST(SaveFlows, CancelledOrRefusedWritesNothing) {
  Flow f;
  EXPECT_FALSE(descfiles::Create_GSD_File(f.ctx));  // no ParGen.xml: 1104, no dialog
  ASSERT_EQ(f.messages.texts(), std::vector<std::string>{f.texts.text(1104)});
  EXPECT_TRUE(f.dialogs.asked.empty());
  EXPECT_FALSE(descfiles::Create_MIB_File(f.ctx));  // dialog cancelled
  // The answer queue is still empty, so the GSDML dialog is cancelled too.
  EXPECT_FALSE(descfiles::Save_GSDML_File(f.ctx, "n.xml"));
  // Only the project directory remains in the temporary directory, so no refused flow wrote a
  // file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.tmp.path()), {}),
            1);  // the project only
}

// Two failures: a rule name with a hyphen is refused before writing, and an EDS target in a
// directory that does not exist fails while writing. Each shows one error whose text begins with
// its language entry; for the rule, the detail follows entry 1140 directly.
TEST(SaveFlows, FailuresAreReported) {
  Flow f;
  f.put("SNMP_Trap.xml",
        "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" "
        "Description=\"a-b\"/></SNMP_Trap_Read></SNMP_Trap>");
  f.dialogs.answers.push_back(f.out("m").string());
  const auto o = descfiles::Create_MIB_File(f.ctx);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->status, descfiles::Outcome::Status::BadRule);
  ASSERT_EQ(f.messages.log.size(), 1u);
  EXPECT_EQ(f.messages.log[0].kind, Kind::Error);
  EXPECT_EQ(f.messages.log[0].text, f.texts.text(1140) + "[SNMP Read] row 1: \"a-b\"");
  EXPECT_FALSE(std::filesystem::exists(f.out("m.mib")));
  f.messages.clear();
  f.dialogs.answers.push_back((f.tmp / "none" / "x.eds").string());
  const auto w = descfiles::Build_EDS_File(f.ctx);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->status, descfiles::Outcome::Status::WriteFailed);
  ASSERT_EQ(f.messages.log.size(), 1u);
  // rfind at position 0 only checks that the message starts with entry 1108; the rest holds the
  // failure details.
  EXPECT_EQ(f.messages.log[0].text.rfind(f.texts.text(1108), 0), 0u);
}

// Every registered writer saves through its entry alone: the file it asks for
// is written where its name rule puts it, and a required project file is
// asked for before the dialog.
TEST(SaveFlows, EveryRegisteredWriterSaves) {
  // Checks the registry itself: names are unique, desc_writer returns the very same entry for a
  // name, and exactly one of target_name and composed is set.
  std::set<std::string> names;
  for (const descfiles::DescWriter& w : descfiles::desc_writers()) {
    EXPECT_TRUE(names.insert(w.name).second) << w.name;
    EXPECT_EQ(&descfiles::desc_writer(w.name), &w) << w.name;
    ASSERT_NE(w.target_name == nullptr, w.composed == nullptr) << w.name;
    // A writer with a required project file must stop before the dialog when that file is missing,
    // showing only its missing_required_entry text.
    if (w.required) {
      Flow missing;
      EXPECT_FALSE(descfiles::save_description_file(w, missing.ctx, "n.x")) << w.name;
      EXPECT_EQ(missing.messages.texts(),
                std::vector<std::string>{missing.texts.text(w.missing_required_entry)});
      EXPECT_TRUE(missing.dialogs.asked.empty()) << w.name;
    }
    Flow f;
    f.put("ParGen.xml", "<Par_Gen/>");
    f.dialogs.answers.push_back(f.out("chosen").string());
    // The composed name is passed to every writer. A composed writer is expected to save under it
    // in the chosen file's directory; the others save at target_name applied to the chosen path.
    const auto o = descfiles::save_description_file(w, f.ctx, "composed.x");
    ASSERT_TRUE(o) << w.name;
    EXPECT_TRUE(o->ok()) << w.name;
    const std::filesystem::path expected =
        w.composed ? f.out("composed.x")
                   : std::filesystem::path(w.target_name(f.out("chosen").string()));
    EXPECT_EQ(o->path, expected) << w.name;
    EXPECT_TRUE(std::filesystem::exists(expected)) << w.name;
    EXPECT_TRUE(f.messages.log.empty()) << w.name;
  }
  // Exactly these five writers are registered.
  EXPECT_EQ(names, (std::set<std::string>{"gsdml", "gsd", "mib", "ede", "canopen-eds"}));
}

}  // namespace

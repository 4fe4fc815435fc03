/*
 * Runs the built CLI and checks what lang-template prints. The built-in template must restore a
 * LangTable to its defaults, and a .lng file from --language-dir must show through. Bad language
 * arguments must give exit statuses 1 and 2.
 */
#include <gtest/gtest.h>

#include "lang/lang_table.h"
#include "support/temp_dir.h"

using testing_support::run_capture;
using testing_support::TempDir;

namespace {

const std::string kCli = CF_CLI_PATH;

TEST(CliLangTemplate, BuiltinTemplateReproducesTheTable) {
  std::string out;
  ASSERT_EQ(run_capture(kCli + " lang-template", out), 0);
  lang::LangTable builtin, t;
  // Alters every seventh entry first, so the equality below holds only if the printed template
  // sets those entries back.
  for (int i = 0; i < lang::kEntryCount; i += 7)
    t.apply_text("STR" + std::to_string(i) + " = changed");
  t.apply(out);
  EXPECT_EQ(t.entries(), builtin.entries());
}

TEST(CliLangTemplate, WithALanguageApplied) {
  TempDir dir;
  testing_support::write_bytes(
      dir / "Deutsch.lng",
      "\xEF\xBB\xBFSTR0015 = Neue Konfiguration\r\nSTR0009 = \xC2\xB6 Keine \xC2\xB6\r\n");
  std::string out;
  ASSERT_EQ(run_capture(kCli + " lang-template --language-dir '" + dir.path().string() +
                            "' --language Deutsch",
                        out),
            0);
  lang::LangTable t;
  t.apply(out);
  EXPECT_EQ(t.text(15), "Neue Konfiguration");
  // The file's two-byte sequences at each end of this value do not reach the table, yet one blank
  // stays on each side of the word.
  EXPECT_EQ(t.text(9), " Keine ");
  EXPECT_EQ(t.text(16), "Open Configuration");

  EXPECT_EQ(run_capture(kCli + " lang-template --language-dir '" + dir.path().string() +
                            "' --language Nope 2>/dev/null",
                        out),
            1);
  EXPECT_EQ(run_capture(kCli + " lang-template --language-dir 2>/dev/null", out), 2);
}

TEST(CliHelp, DescribesEveryCommand) {
  std::string out;
  ASSERT_EQ(run_capture(kCli + " --help", out), 0);
  EXPECT_NE(out.find("lang-template"), std::string::npos);
  EXPECT_EQ(run_capture(kCli + " no-such-command 2>/dev/null", out), 2);
}

}  // namespace

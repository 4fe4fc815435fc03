#!/usr/bin/env python3
"""Where the configurator's start-up instructions go, next to a bare window.

Runs the start-up benchmark's two children under callgrind: the bare
QMainWindow program and the configurator (all windows created, main window
shown, event loop run once). Prints both totals, then the configurator run
again with collection switched on only inside our start-up (window creation,
first showing), as inclusive instruction counts of our functions and of the
Qt work they cause. Inclusive counts nest: a row includes the rows below it
that it calls.

  benchmarks/startup_profile.py build/default/benchmarks/ui_startup_bench
"""
import os
import re
import subprocess
import sys
import tempfile

# Our start-up: everything the configurator child does that the bare one does not.
TOGGLES = ["ui::install_application_style*", "ui::AppWindows::AppWindows*", "QWidget::show()",
           "QCoreApplication::processEvents*"]

OURS = [
    ("window creation (all windows)", "ui::AppWindows::AppWindows("),
    ("  main window FormCreate", "ui::TFZozevorideeFirmWare::FormCreate("),
    ("    lay_out", "ui::TFZozevorideeFirmWare::lay_out()"),
    ("      apply_window_style (font check)", "ui::apply_window_style("),
    ("      make_title_panel", "ui::make_title_panel("),
    ("      standard_icon (8 pictures)", "ui::standard_icon("),
    ("      set_link_label (vendor link)", "ui::set_link_label("),
    ("    Set_Lang", "ui::TFZozevorideeFirmWare::Set_Lang()"),
    ("    start_up (folders, settings, language)", "shell::start_up("),
    ("  set_label_text (all calls)", "ui::set_label_text("),
    ("first showing: QWidget::show", "QWidget::show()"),
    ("first showing: event loop once (paint)", "QCoreApplication::processEvents("),
]

QT = [
    ("QFontDatabase::hasFamily (includes fontconfig set-up the bare run pays at exit)",
     "QFontDatabase::hasFamily("),
    ("fontconfig set-up FcInitLoadConfigAndFonts", "FcInitLoadConfigAndFonts"),
    ("font engine loads QFontDatabasePrivate::load", "QFontDatabasePrivate::load("),
    ("label sizing QWidget::adjustSize", "QWidget::adjustSize()"),
    ("text shaping QTextEngine::shape", "QTextEngine::shape(int)"),
    ("glyph loading QFontEngineFT::loadGlyph", "QFontEngineFT::loadGlyph("),
    ("style pictures QCommonStyle::standardPixmap", "QCommonStyle::standardPixmap("),
    ("  image plugin probing QFactoryLoader::instance", "QFactoryLoader::instance("),
    ("painting QWidgetRepaintManager::paintAndFlush", "QWidgetRepaintManager::paintAndFlush()"),
    ("  push buttons QPushButton::paintEvent", "QPushButton::paintEvent("),
    ("  labels QLabel::paintEvent", "QLabel::paintEvent("),
    ("widget polish QWidget::ensurePolished", "QWidget::ensurePolished()"),
]


def run(bench, mode, out, toggles=()):
    cmd = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"]
    cmd += [f"--toggle-collect={t}" for t in toggles]
    if toggles:
        cmd.append("--collect-atstart=no")
    cmd += [bench, f"--startup-child={mode}"]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    err = subprocess.run(cmd, env=env, capture_output=True, text=True).stderr
    m = re.search(r"Collected : (\d+)", err)
    if not m:
        sys.exit(f"callgrind failed:\n{err}")
    return int(m.group(1))


def inclusive(out):
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                          capture_output=True, text=True).stdout
    rows = []
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+) \([\s\d.%]+\)\s+(.*)$", line)
        if m:
            rows.append((int(m.group(1).replace(",", "")), m.group(2)))
    return rows


def find(rows, needle):
    # Recursion shows as name'2; the plain name carries the whole inclusive cost.
    best = 0
    for cost, name in rows:
        if needle in name and "'" not in name.split("[")[0]:
            best = max(best, cost)
    return best


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        bare = run(bench, "bare", f"{tmp}/bare.out")
        full = run(bench, "all", f"{tmp}/all.out")
        ours = run(bench, "all", f"{tmp}/ours.out", TOGGLES)
        rows = inclusive(f"{tmp}/ours.out")
    print(f"whole process, bare QMainWindow: {bare:>13,}")
    print(f"whole process, configurator:     {full:>13,}  ({full / bare:.3f}x, {full - bare:+,})")
    print(f"inside our start-up (toggled):   {ours:>13,}\n")
    print("Our functions (inclusive):")
    for label, needle in OURS:
        print(f"  {find(rows, needle):>12,}  {label}")
    print("\nQt work our start-up causes (inclusive):")
    for label, needle in QT:
        print(f"  {find(rows, needle):>12,}  {label}")


if __name__ == "__main__":
    main()

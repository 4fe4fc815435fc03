// Cost of reading a project file through the strict XML layer: the largest
// legitimate table file, and hostile files at the size bound. The hostile
// ones must stay as cheap as the legitimate one (the element and attribute
// bounds stop them early).
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <string>

#include "common/project_xml.h"
#include "common/xml_check.h"

namespace {

// Two full tables of 2000 rows, ten attributes of 100 characters each.
std::string largest_table() {
  std::string text = "<Rules>\n";
  const std::string value(100, 'v');
  for (int i = 0; i < 4000; ++i) {
    text += "  <row";
    for (int a = 0; a < 10; ++a) text += " A" + std::to_string(a) + "=\"" + value + "\"";
    text += "/>\n";
  }
  return text + "</Rules>\n<!--SW_VERSION = 1.000-->\n";
}

std::string many_elements() {
  std::string text = "<R>";
  while (text.size() < common::kMaxProjectFileSize - 16) text += "<a/>";
  return text + "</R>";
}

std::string many_attributes() {
  std::string text = "<R";
  for (int i = 0; text.size() < common::kMaxProjectFileSize - 32; ++i)
    text += " a" + std::to_string(i) + "=\"\"";
  return text + "/>";
}

void load(benchmark::State& state, const std::string& text, bool expect_ok) {
  for (auto _ : state) {
    pugi::xml_document doc;
    const common::XmlLoad l = common::load_xml_text(text, doc, "f.xml");
    if (l.ok() != expect_ok) state.SkipWithError("unexpected outcome");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_LoadLargestTable(benchmark::State& state) { load(state, largest_table(), true); }
void BM_LoadManyElementsAtTheSizeBound(benchmark::State& state) {
  load(state, many_elements(), false);
}
void BM_LoadManyAttributesAtTheSizeBound(benchmark::State& state) {
  load(state, many_attributes(), false);
}

BENCHMARK(BM_LoadLargestTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadManyElementsAtTheSizeBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadManyAttributesAtTheSizeBound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

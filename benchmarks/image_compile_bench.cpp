// Throughput of the device image compiler: whole compiles (reading and parsing
// both project files) and the compile of already parsed documents.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "common/project_xml.h"
#include "image/bank_compiler.h"

namespace {

// The parameters are written as one element per setting under a Par_Gen root, followed by a
// version comment.
std::string params_xml() {
  return "<Par_Gen>\n"
         "  <EtherNetIP_Master_IP1>192</EtherNetIP_Master_IP1>\n"
         "  <EtherNetIP_Master_IP2>168</EtherNetIP_Master_IP2>\n"
         "  <EtherNetIP_Master_IP3>1</EtherNetIP_Master_IP3>\n"
         "  <EtherNetIP_Master_IP4>20</EtherNetIP_Master_IP4>\n"
         "  <EtherNetIP_Master_SM1>255</EtherNetIP_Master_SM1>\n"
         "  <EtherNetIP_Master_SM2>255</EtherNetIP_Master_SM2>\n"
         "  <EtherNetIP_Master_SM3>255</EtherNetIP_Master_SM3>\n"
         "  <EtherNetIP_Master_SM4>0</EtherNetIP_Master_SM4>\n"
         "  <EtherNetIP_Master_GAT1>192</EtherNetIP_Master_GAT1>\n"
         "  <EtherNetIP_Master_GAT2>168</EtherNetIP_Master_GAT2>\n"
         "  <EtherNetIP_Master_GAT3>1</EtherNetIP_Master_GAT3>\n"
         "  <EtherNetIP_Master_GAT4>1</EtherNetIP_Master_GAT4>\n"
         "  <EtherNetIP_Master_EN_GAT>1</EtherNetIP_Master_EN_GAT>\n"
         "  <EtherNetIP_Master_Port>44818</EtherNetIP_Master_Port>\n"
         "  <MODBUS_SLAVE_SERIAL>1</MODBUS_SLAVE_SERIAL>\n"
         "  <MODBUS_SLAVE_BAUDRATE>7</MODBUS_SLAVE_BAUDRATE>\n"
         "  <MODBUS_SLAVE_PARITY>0</MODBUS_SLAVE_PARITY>\n"
         "  <MODBUS_SLAVE_STOPBITS>0</MODBUS_SLAVE_STOPBITS>\n"
         "  <MODBUS_SLAVE_IDDEVICE>10</MODBUS_SLAVE_IDDEVICE>\n"
         "  <MODBUS_SLAVE_READ_INPUT_REGISTER>1</MODBUS_SLAVE_READ_INPUT_REGISTER>\n"
         "</Par_Gen>\n<!--SW_VERSION = 1.000-->\n";
}

// A full table of ten enabled connections, as the editor saves it.
std::string rules_xml() {
  std::string x = "<EtherNetIP_Master_Access>\n";
  for (int i = 0; i < 10; ++i)
    x += "  <row Enable=\"Y\" IP_Address=\"192.168.1." + std::to_string(100 + i) +
         "\" Start_Input=\"0\" Num_Input=\"32\" Start_Output=\"0\" Num_Output=\"16\" "
         "Time_Poll=\"100\" Instance_T_O=\"100\" Connection_Point_T_O=\"100\" Instance_O_T=\"150\" "
         "Connection_Point_O_T=\"150\" Dim_Header_T_O=\"Default\" Dim_Header_O_T=\"Default\" "
         "Mnemonic=\"Adapter " +
         std::to_string(i) + "\"/>\n";
  // The version comment comes after the closing root element.
  return x + "</EtherNetIP_Master_Access>\n<!--SW_VERSION = 1.009-->\n";
}

// A temporary project directory holds both project files and an empty bin subdirectory, and it is
// removed with its contents on destruction.
class ProjectDir {
 public:
  ProjectDir() {
    // mkdtemp replaces the trailing XXXXXX in place and creates the directory, so concurrent runs
    // get distinct directories, and failure aborts because no benchmark could run without it.
    std::string tmpl = (std::filesystem::temp_directory_path() / "cf40710-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    std::filesystem::create_directory(dir_ / "bin");
    // Binary mode writes the text byte for byte without newline translation.
    std::ofstream(dir_ / image::kParamsFileName, std::ios::binary) << params_xml();
    std::ofstream(dir_ / image::kRulesFileName, std::ios::binary) << rules_xml();
  }
  ~ProjectDir() {
    std::error_code ec;
    // The error_code overload keeps a removal failure in the destructor from throwing.
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

void BM_CompileFromFiles(benchmark::State& state) {
  ProjectDir p;
  for (auto _ : state) {
    // Each iteration reads and parses both files from disk before compiling.
    image::CompileResult r = image::Compile_Device_Image(p.path());
    // All ten rows are enabled, so any other count means the compile went wrong, and the run is
    // marked failed but keeps looping.
    if (r.compiled_rules != 10) state.SkipWithError("unexpected compile result");
    // Passing the first bank's data keeps the compile from being optimized away.
    benchmark::DoNotOptimize(r.image.bank1.data());
  }
  // kIsRate divides the iteration count by elapsed time, giving compiles per second.
  state.counters["compiles/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileFromFiles);

void BM_CompileParsedDocuments(benchmark::State& state) {
  // Both documents are parsed once before the loop, so iterations time only compile_documents, and
  // a parse failure aborts.
  pugi::xml_document params, rules;
  if (!common::load_xml_text(params_xml(), params).ok() ||
      !common::load_xml_text(rules_xml(), rules).ok())
    std::abort();
  for (auto _ : state) {
    // Declared inside the loop, each compile starts from a default-constructed result.
    image::CompileResult r;
    image::compile_documents(&params, &rules, r);
    benchmark::DoNotOptimize(r.image.bank1.data());
  }
  state.counters["compiles/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileParsedDocuments);

void BM_CompileAndWriteBanks(benchmark::State& state) {
  ProjectDir p;
  for (auto _ : state) {
    // This measures the compile plus writing the bank files into the project directory, and a
    // failed build marks the run as failed.
    image::BuildResult r = image::build_bank_files(p.path());
    if (!r.ok()) state.SkipWithError("build failed");
  }
  state.counters["builds/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileAndWriteBanks);

}  // namespace

BENCHMARK_MAIN();

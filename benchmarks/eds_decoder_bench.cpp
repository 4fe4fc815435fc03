// Throughput of the EDS connection import on a large generated file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "rules/eds_decoder.h"

namespace {

// An adapter file with `connections` entries in the layout real files use:
// one field per line, a comment after each, sections around the
// connection manager.
std::string make_eds(int connections) {
  // The header lays out the sections before the connection manager, including the single parameter
  // line that every generated connection refers to as Param1, with each line ending in CRLF.
  std::string s =
      "$ generated adapter description\r\n[File]\r\n  DescText = \"Bench adapter\";\r\n  Revision "
      "= 1.0;\r\n"
      "[Device]\r\n  VendCode = 1;\r\n  ProdName = \"Bench\";\r\n"
      "[Params]\r\n  Param1 = "
      "0,,,0x0000,0xC8,4,\"RPI\",\"\xB5s\",\"\",1000,3200000,10000,,,,,,,,,;\r\n"
      "[Connection Manager]\r\n  Object_Name = \"Connection Manager Object\";\r\n  "
      "Object_Class_Code = 0x06;\r\n";
  // Entries are numbered from 1, giving Connection1 to ConnectionN, and with connections = 0 only
  // the fixed sections are produced.
  for (int i = 1; i <= connections; ++i) {
    std::string n = std::to_string(i);
    char inst[8], cp[8];
    // inst cycles through 1..200 and cp through 100..199, each written as two uppercase hex
    // digits, so i = 5 gives "06" and "69" and the 8-byte buffers hold the digits and the
    // terminator.
    std::snprintf(inst, sizeof inst, "%02X", i % 200 + 1);
    std::snprintf(cp, sizeof cp, "%02X", i % 100 + 100);
    s += "  Connection" + n + " =\r\n";
    s += "    0x04010002,                 $ trigger & transport\r\n";
    s += "    0x44640405,                 $ connection parameters\r\n";
    s += "    Param1,8,Assem150,          $ O=>T RPI, size, format\r\n";
    s += "    Param1,16,Assem100,         $ T=>O RPI, size, format\r\n";
    s += "    ,,                          $ proxy config size, format\r\n";
    s += "    ,,                          $ target config size, format\r\n";
    s += "    \"Exclusive Owner " + n + "\",    $ connection name\r\n";
    s += "    \"R\xE9glage du module " + n + "\",   $ help string\r\n";
    // Odd entries get the short path and even entries the longer one, so half of the connections
    // use each form.
    if (i % 2)
      s += "    \"20 04 24 " + std::string(inst) + " 2C " + cp + " 2C 64\";   $ path\r\n";
    else
      s += "    \"21 00 04 00 25 00 " + std::string(inst) + " 00 2D 00 " + cp +
           " 00 24 02 2C 64\";   $ path\r\n";
  }
  // A section after the connection manager closes its list, so the last connection is followed by
  // another header rather than the end of the file.
  s += "[Capacity]\r\n  MaxIOConnections = 10;\r\n  TSpec1 = TxRx, 8, 1000;\r\n";
  return s;
}

void BM_DecodeEdsBytes(benchmark::State& state) {
  // The file is built once before the timed loop, so only decoding is measured.
  const std::string file = make_eds(static_cast<int>(state.range(0)));
  std::size_t found = 0;
  for (auto _ : state) {
    rules::EdsDecodeResult r = rules::decode_eds_bytes(file);
    // found keeps only the last iteration's count, and it is checked after the loop so a decoder
    // that drops entries marks the run as failed instead of reporting a rate.
    found = r.List_Conn.size();
    benchmark::DoNotOptimize(r);
  }
  if (found != static_cast<std::size_t>(state.range(0)))
    state.SkipWithError("not every connection decoded");
  // Iterations times file size makes the reported throughput per byte of input.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.size()));
  state.counters["file_MB"] = static_cast<double>(file.size()) / (1024.0 * 1024.0);
  // kIsIterationInvariantRate multiplies found by the iteration count and divides by elapsed time,
  // giving connections decoded per second.
  state.counters["connections/s"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kIsIterationInvariantRate);
}
// Comparing 1000 with 20000 connections shows whether the cost grows in proportion to the file.
BENCHMARK(BM_DecodeEdsBytes)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Binary junk of the same size: the reader must stay linear on it.
void BM_DecodeBinary(benchmark::State& state) {
  // The junk opens with a connection manager header and an unfinished entry so the decoder reaches
  // its connection reading before the bytes start.
  std::string junk = "[Connection Manager]\nConnection1 = ";
  std::uint32_t x = 1;
  while (junk.size() < static_cast<std::size_t>(state.range(0))) {
    // Unsigned arithmetic wraps modulo 2^32, and the top byte of each state is appended, so the
    // junk is the same on every run.
    x = x * 1103515245u + 12345u;
    junk.push_back(static_cast<char>(x >> 24));
  }
  // The result is not checked, because only the time matters here.
  for (auto _ : state) benchmark::DoNotOptimize(rules::decode_eds_bytes(junk));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(junk.size()));
}
// 8 << 20 gives 8 MiB of input.
BENCHMARK(BM_DecodeBinary)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

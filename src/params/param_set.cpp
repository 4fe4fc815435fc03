#include "params/param_set.h"

#include <pugixml.hpp>

#include "common/int_conv.h"

namespace params {

namespace {

// Positions in kElementNames.
enum Element : std::size_t {
  kIp1 = 0,
  kSm1 = 4,
  kGat1 = 8,
  kEnGat = 12,
  kPortElement = 13,
  kSerial = 14,
  kBaudRate = 15,
  kParity = 16,
  kStopBits = 17,
  kIdDevice = 18,
  kReadInputRegister = 19,
};

bool read_text(pugi::xml_node root, std::size_t element, std::string& out) {
  return common::read_text_child(root, kElementNames[element], out);
}

bool read_switch(pugi::xml_node root, std::size_t element, bool fallback) {
  std::string v;
  if (!read_text(root, element, v)) return fallback;
  return v == "1";
}

int read_index(pugi::xml_node root, std::size_t element, int fallback) {
  std::string v;
  if (!read_text(root, element, v)) return fallback;
  return common::to_int_def(v, fallback);
}

ParamSet from_document(const pugi::xml_document& doc) {
  ParamSet p = element_missing_defaults();
  // The root is taken by position: a leading declaration or comment makes
  // every element missing.
  const pugi::xml_node root = common::first_top_node(doc);
  for (std::size_t i = 0; i < 4; ++i) {
    read_text(root, kIp1 + i, p.ip[i]);
    read_text(root, kSm1 + i, p.mask[i]);
    read_text(root, kGat1 + i, p.gateway[i]);
  }
  p.gateway_enabled = read_switch(root, kEnGat, p.gateway_enabled);
  // The stored port is never used.
  p.port = kPort;
  p.serial = read_index(root, kSerial, p.serial);
  p.baud_rate = read_index(root, kBaudRate, p.baud_rate);
  p.parity = read_index(root, kParity, p.parity);
  p.stop_bits = read_index(root, kStopBits, p.stop_bits);
  read_text(root, kIdDevice, p.id_device);
  p.read_input_register = read_switch(root, kReadInputRegister, p.read_input_register);
  return p;
}

LoadResult from_load(const common::XmlLoad& load, const pugi::xml_document& doc) {
  LoadResult r;
  r.file = load;
  r.values = load.ok() ? from_document(doc) : file_absent_defaults();
  return r;
}

// Adds an element whose text reads back exactly. XML readers commonly drop text made of
// blanks, tabs and line ends only, so such a value goes into a CDATA section; a carriage
// return would be read back as a line feed, so it is written as a character
// reference by escape_carriage_returns() after serialisation.
void append_value(pugi::xml_node root, std::size_t element, const std::string& value) {
  const bool all_space = !value.empty() && value.find_first_not_of(" \t\n\r") == std::string::npos;
  if (all_space && value.find('\r') == std::string::npos) {
    root.append_child(kElementNames[element])
        .append_child(pugi::node_cdata)
        .set_value(value.c_str());
    return;
  }
  common::append_text_element(root, kElementNames[element], value);
}

// The serialiser never writes a carriage return of its own (line ends are
// "\n" and the names and comment are fixed), so every one stems from a value
// written as ordinary text, where a character reference means the same.
std::string escape_carriage_returns(std::string text) {
  if (text.find('\r') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\r')
      out += "&#13;";
    else
      out += c;
  }
  return out;
}

}  // namespace

ParamSet file_absent_defaults() { return ParamSet{}; }

ParamSet element_missing_defaults() {
  ParamSet p;
  p.read_input_register = true;
  return p;
}

int list_index_for_save(int index, int count) { return index >= 0 && index < count ? index : -1; }

std::filesystem::path param_file_path(const std::filesystem::path& project_dir) {
  return project_dir / kParamFileName;
}

LoadResult load_params(const std::filesystem::path& file) {
  pugi::xml_document doc;
  const common::XmlLoad load = common::load_xml_file(file, doc);
  return from_load(load, doc);
}

LoadResult parse_params(std::string_view xml_text, const std::string& name) {
  pugi::xml_document doc;
  const common::XmlLoad load = common::load_xml_text(xml_text, doc, name);
  return from_load(load, doc);
}

std::string params_document(const ParamSet& p) {
  pugi::xml_document doc;
  pugi::xml_node root = common::start_project_document(doc, kRootName, kVersionComment);
  auto index = [](int i, std::size_t count) {
    return std::to_string(list_index_for_save(i, static_cast<int>(count)));
  };
  for (std::size_t i = 0; i < 4; ++i) append_value(root, kIp1 + i, p.ip[i]);
  for (std::size_t i = 0; i < 4; ++i) append_value(root, kSm1 + i, p.mask[i]);
  for (std::size_t i = 0; i < 4; ++i) append_value(root, kGat1 + i, p.gateway[i]);
  append_value(root, kEnGat, p.gateway_enabled ? "1" : "0");
  append_value(root, kPortElement, kPort);
  append_value(root, kSerial, index(p.serial, kSerialItems.size()));
  append_value(root, kBaudRate, index(p.baud_rate, kBaudRates.size()));
  append_value(root, kParity, index(p.parity, kParityItems.size()));
  append_value(root, kStopBits, index(p.stop_bits, kStopBitsItems.size()));
  append_value(root, kIdDevice, p.id_device);
  append_value(root, kReadInputRegister, p.read_input_register ? "1" : "0");
  return escape_carriage_returns(common::serialize_project_xml(doc));
}

common::WriteResult save_params(const std::filesystem::path& file, const ParamSet& p) {
  return common::write_file_atomic(file, params_document(p));
}

}  // namespace params

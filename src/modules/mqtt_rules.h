#pragma once
// MQTT topics: the topics the converter publishes from its internal data
// area through a text template, and those it subscribes to, whose payload
// goes into the area. Some columns belong to other family members and stay
// hidden; they keep, load and save their cells but are not checked.
#include <string_view>

#include "modules/module_frame.h"

namespace modules {

// The position range the check accepts: 0..kMqttPositionLimit - 1. The
// messages name 0..1439; the check keeps the wider bound it has always had.
inline constexpr int kMqttPositionLimit = 1570;
// Working_Mode, set at every opening; template editing needs 1.
inline constexpr int kMqttWorkingMode = 1;

enum MqttPublishColumn : int {
  kMpTopic = 1,
  kMpRetained = 2,
  kMpQos = 3,
  kMpDataType = 4,
  kMpDimension = 5,
  kMpPosition = 6,
  kMpIpAddress = 7,
  kMpInputTemplate = 8,
  kMpTemplate = 9,
  kMpOnChange = 10,
  kMpMnemonic = 11,
};
enum MqttSubscribeColumn : int {
  kMsTopic = 1,
  kMsRetained = 2,
  kMsQos = 3,
  kMsDataType = 4,
  kMsDimension = 5,
  kMsPosition = 6,
  kMsIpAddress = 7,
  kMsPort = 8,
  kMsEthType = 9,
  kMsInputTemplate = 10,
  kMsTemplate = 11,
  kMsMnemonic = 12,
};

// True when the trimmed text holds an odd number of "$" (an unclosed keyword).
bool Error_In_Topic_Template(std::string_view text);

// The Template column of a table (publish 0, subscribe 1).
int mqtt_template_column(int table);

const ModuleDesc& mqtt_module();  // TFMQTT_Set_Topic

}  // namespace modules

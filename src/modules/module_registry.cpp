#include "modules/module_registry.h"

#include "modules/bacnet_rules.h"
#include "modules/can_rules.h"
#include "modules/canopen_rules.h"
#include "modules/knx_rules.h"
#include "modules/mqtt_rules.h"
#include "modules/snmp_rules.h"

namespace modules {

const std::vector<const ModuleDesc*>& module_table() {
  // CAN receive, CAN transmit, SNMP, BACnet, KNX, MQTT, CANopen PDO, SDO client, SDO server.
  static const std::vector<const ModuleDesc*> table = {
      &can_receive_module(), &can_transmit_module(), &snmp_module(),
      &bacnet_module(),      &knx_module(),          &mqtt_module(),
      &pdo_module(),         &sdo_client_module(),   &sdo_server_module(),
  };
  return table;
}

const ModuleDesc* find_module(std::string_view cli_name) {
  for (const ModuleDesc* d : module_table())
    if (d->cli_name == cli_name) return d;
  return nullptr;
}

}  // namespace modules

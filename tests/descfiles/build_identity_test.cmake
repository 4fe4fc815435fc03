# cmake -DCF_SOURCE_DIR=... -DWORK_DIR=... -P build_identity_test.cmake
# Checks the identifier cache variables: accepted values reach the header in
# decimal, values out of range or not numbers stop the configure.
include(${CF_SOURCE_DIR}/cmake/build_identity.cmake)

if(DEFINED DRIVE_FILE)
  # One configure step on its own, for the refusals.
  cf_write_build_identity(${DRIVE_FILE})
  return()
endif()

set(failures 0)
macro(expect_header vendor device ident enterprise expected)
  set(CF_GSDML_VENDOR_ID "${vendor}")
  set(CF_GSDML_DEVICE_ID "${device}")
  set(CF_GSD_IDENT_NUMBER "${ident}")
  set(CF_MIB_ENTERPRISE_NUMBER "${enterprise}")
  cf_write_build_identity(${WORK_DIR}/h.h)
  file(STRINGS ${WORK_DIR}/h.h lines REGEX "^#define")
  string(JOIN "|" got ${lines})
  if(NOT got STREQUAL "${expected}")
    message(SEND_ERROR "${vendor} ${device} ${ident} ${enterprise}: got ${got}")
    math(EXPR failures "${failures} + 1")
  endif()
endmacro()

expect_header(0x0000 0x0000 0x0000 0
  "#define CF_GSDML_VENDOR_ID 0u|#define CF_GSDML_DEVICE_ID 0u|#define CF_GSD_IDENT_NUMBER 0u|#define CF_MIB_ENTERPRISE_NUMBER 0u")
expect_header(0xFFFF 4660 0X00ab 4294967295
  "#define CF_GSDML_VENDOR_ID 65535u|#define CF_GSDML_DEVICE_ID 4660u|#define CF_GSD_IDENT_NUMBER 171u|#define CF_MIB_ENTERPRISE_NUMBER 4294967295u")
expect_header(0x0000000000012 007 1 0xFFFFFFFF
  "#define CF_GSDML_VENDOR_ID 18u|#define CF_GSDML_DEVICE_ID 7u|#define CF_GSD_IDENT_NUMBER 1u|#define CF_MIB_ENTERPRISE_NUMBER 4294967295u")

# name=value pairs that must stop the configure with a message naming the variable.
foreach(bad IN ITEMS "CF_GSDML_VENDOR_ID=0x10000" "CF_GSDML_DEVICE_ID=65536"
                     "CF_GSD_IDENT_NUMBER=-1" "CF_MIB_ENTERPRISE_NUMBER=4294967296"
                     "CF_MIB_ENTERPRISE_NUMBER=0x100000000" "CF_MIB_ENTERPRISE_NUMBER=99999999999999999999"
                     "CF_GSDML_VENDOR_ID=12a" "CF_GSDML_DEVICE_ID=" "CF_GSD_IDENT_NUMBER=0x")
  string(REGEX MATCH "^[A-Z_]+" name "${bad}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DCF_GSDML_VENDOR_ID=1 -DCF_GSDML_DEVICE_ID=1
            -DCF_GSD_IDENT_NUMBER=1 -DCF_MIB_ENTERPRISE_NUMBER=1 "-D${bad}"
            -DCF_SOURCE_DIR=${CF_SOURCE_DIR} -DDRIVE_FILE=${WORK_DIR}/bad.h
            -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(rc EQUAL 0 OR NOT err MATCHES "${name}=")
    message(SEND_ERROR "${bad}: accepted (rc ${rc}) ${err}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failed")
endif()
message(STATUS "build identity: all cases passed")

# The identifiers the description files carry that only the vendor can assign:
# cf_write_build_identity(FILE) checks the four cache variables and writes them
# as a header. A value is decimal or hexadecimal with "0x".

function(cf_identity_value name max out)
  set(text "${${name}}")
  if(NOT text MATCHES "^(0[xX][0-9A-Fa-f]+|[0-9]+)$")
    message(FATAL_ERROR "${name}=\"${text}\" is not a decimal or 0x-hexadecimal number")
  endif()
  # Compare without overflow: at most 8 significant hexadecimal or 10 decimal digits first.
  string(REGEX REPLACE "^0[xX]0*" "" hex_digits "${text}")
  string(REGEX REPLACE "^0+" "" dec_digits "${text}")
  string(LENGTH "${hex_digits}" hex_len)
  string(LENGTH "${dec_digits}" dec_len)
  if((text MATCHES "^0[xX]" AND hex_len GREATER 8) OR (NOT text MATCHES "^0[xX]" AND dec_len GREATER 10))
    message(FATAL_ERROR "${name}=\"${text}\" is larger than ${max}")
  endif()
  math(EXPR value "${text}" OUTPUT_FORMAT DECIMAL)
  if(value GREATER max)
    message(FATAL_ERROR "${name}=\"${text}\" is larger than ${max}")
  endif()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

function(cf_write_build_identity file)
  cf_identity_value(CF_GSDML_VENDOR_ID 65535 vendor)
  cf_identity_value(CF_GSDML_DEVICE_ID 65535 device)
  cf_identity_value(CF_GSD_IDENT_NUMBER 65535 ident)
  cf_identity_value(CF_MIB_ENTERPRISE_NUMBER 4294967295 enterprise)
  set(text "#pragma once\n// Written by CMake from the cache variables of the same names.\n")
  string(APPEND text "#define CF_GSDML_VENDOR_ID ${vendor}u\n")
  string(APPEND text "#define CF_GSDML_DEVICE_ID ${device}u\n")
  string(APPEND text "#define CF_GSD_IDENT_NUMBER ${ident}u\n")
  string(APPEND text "#define CF_MIB_ENTERPRISE_NUMBER ${enterprise}u\n")
  # Rewritten only when it changes, so a new configure rebuilds nothing.
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
endfunction()

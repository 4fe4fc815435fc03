# The Windows program: GUI subsystem, Qt linked statically with its plugins,
# and in each executable an icon, version information and a manifest.

# Product name and version come from the build constants the programs print.
set(CF_PRODUCT_PROFILE ${CMAKE_SOURCE_DIR}/src/common/product.h)
file(STRINGS ${CF_PRODUCT_PROFILE} _cf_profile REGEX "k(ConfiguratorCode|Version|Description) = ")
foreach(line IN LISTS _cf_profile)
  if(line MATCHES "k([A-Za-z]+) = \"([^\"]*)\"")
    set(_cf_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
set(CF_PRODUCT_NAME ${_cf_ConfiguratorCode})
set(CF_PRODUCT_VERSION ${_cf_Version})
if(NOT CF_PRODUCT_NAME OR NOT CF_PRODUCT_VERSION)
  message(FATAL_ERROR "product name or version not found in ${CF_PRODUCT_PROFILE}")
endif()
# "1.000" -> 1,0,0,0 for the numeric fields of the version resource.
string(REPLACE "." ";" _cf_parts ${CF_PRODUCT_VERSION})
list(GET _cf_parts 0 _cf_major)
list(GET _cf_parts 1 _cf_minor)
math(EXPR _cf_minor "${_cf_minor}")
set(CF_RC_VERSION_COMMAS "${_cf_major},${_cf_minor},0,0")

set(CF_WINDOWS_COMPANY "CF40710 developers" CACHE STRING
    "Company name in the version information of the Windows executables")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CF_RC_ICON ${CMAKE_BINARY_DIR}/cf40710.ico)
add_custom_command(OUTPUT ${CF_RC_ICON}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/windows/make_icon.py
          ${CMAKE_SOURCE_DIR}/packaging/cf40710.svg ${CF_RC_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/windows/make_icon.py ${CMAKE_SOURCE_DIR}/packaging/cf40710.svg
  COMMENT "Windows icon from cf40710.svg")
add_custom_target(cf_windows_icon DEPENDS ${CF_RC_ICON})
set(CF_RC_MANIFEST ${CMAKE_SOURCE_DIR}/packaging/windows/cf40710.manifest)

# cf_windows_resources(target description): the target's resource script.
function(cf_windows_resources target description)
  set(CF_RC_FILE_NAME ${target}.exe)
  set(CF_RC_INTERNAL_NAME ${target})
  set(CF_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_BINARY_DIR}/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/cf40710.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${CF_RC_ICON};${CF_RC_MANIFEST}")
  add_dependencies(${target} cf_windows_icon)
endfunction()

cf_windows_resources(cf40710-cli "${CF_PRODUCT_NAME} command line - ${_cf_Description}")
if(CF_BUILD_UI)
  # No console window: the program is a window.
  set_target_properties(cf40710 PROPERTIES WIN32_EXECUTABLE ON)
  cf_windows_resources(cf40710 "${CF_PRODUCT_NAME} configurator - ${_cf_Description}")
endif()

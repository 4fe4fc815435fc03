# Windows packages of the program folder: an NSIS installer that installs for
# the current user into a folder the user can write (the program keeps its
# settings and configurations beside itself), and a ZIP of the same folder.
# Uses the product name and version found by windows-app.cmake.
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME ${CF_PRODUCT_NAME})
set(CPACK_PACKAGE_VERSION ${CF_PRODUCT_VERSION})
set(CPACK_PACKAGE_VENDOR "${CF_WINDOWS_COMPANY}")
set(CPACK_PACKAGE_FILE_NAME ${CF_PRODUCT_NAME}-${CF_PRODUCT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${CF_PRODUCT_NAME})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${CF_PRODUCT_NAME})
set(CPACK_NSIS_PACKAGE_NAME "${CF_PRODUCT_NAME} ${CF_PRODUCT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "${CF_PRODUCT_NAME} ${CF_PRODUCT_VERSION}")
set(CPACK_NSIS_MUI_ICON ${CF_RC_ICON})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The packages carry no debug information.
set(CPACK_STRIP_FILES ON)
# The installer script: packaging/windows/NSIS.template.in.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/packaging/windows)

# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model),
# runtime linked statically so the programs need no DLL besides the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CF_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CF_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CF_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CF_MINGW_TRIPLE}-windres)

# pugixml, expat and GoogleTest built from Debian's sources by scripts/setup windows.
get_filename_component(CF_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix ABSOLUTE)
# Qt for Windows, built from Debian's qt6-base by the same script; its
# moc, rcc and uic are the machine's own (same version).
get_filename_component(CF_WINDOWS_QT ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/qt6 ABSOLUTE)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
set(CMAKE_FIND_ROOT_PATH /usr/${CF_MINGW_TRIPLE} ${CF_WINDOWS_DEPS} ${CF_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# expat is linked as a static library.
set(CMAKE_C_FLAGS_INIT "-DXML_STATIC")
set(CMAKE_CXX_FLAGS_INIT "-DXML_STATIC")

# Test programs (and GoogleTest's discovery) run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)

# Third-party libraries, one imported target per library, chosen per platform.
#   veskor::sodium   Ed25519, BLAKE2b, SHA-256, Base64, random bytes
#   veskor::json     nlohmann/json (header-only)
#   veskor::zip      libzip over zlib
#   veskor::idn      libidn2 (Linux) / normaliz IdnToAscii (Windows)
#   Linux only: GTK 3, WebKitGTK 4.1, libcurl, OpenSSL.
find_package(Threads REQUIRED)

# Header-only libraries come from Debian's /usr/include; the Windows build sees
# only their own folder, never the Linux system headers beside them.
set(veskor_header_dir "${CMAKE_BINARY_DIR}/third_party/include")
file(MAKE_DIRECTORY "${veskor_header_dir}")
if(NOT EXISTS "${veskor_header_dir}/nlohmann")
  file(CREATE_LINK /usr/include/nlohmann "${veskor_header_dir}/nlohmann" SYMBOLIC)
endif()
add_library(veskor_json INTERFACE)
target_include_directories(veskor_json SYSTEM INTERFACE "${veskor_header_dir}")
add_library(veskor::json ALIAS veskor_json)

if(WIN32)
  set(VESKOR_MINGW_PREFIX "" CACHE PATH "Prefix of the MinGW builds of libsodium and libzip (tools/mingw-deps)")
  if(NOT EXISTS "${VESKOR_MINGW_PREFIX}/lib/libsodium.a")
    message(FATAL_ERROR "MinGW libraries missing in '${VESKOR_MINGW_PREFIX}': run tools/setup")
  endif()
  list(PREPEND CMAKE_FIND_ROOT_PATH "${VESKOR_MINGW_PREFIX}")

  add_library(veskor_sodium STATIC IMPORTED)
  set_target_properties(veskor_sodium PROPERTIES
    IMPORTED_LOCATION "${VESKOR_MINGW_PREFIX}/lib/libsodium.a"
    INTERFACE_INCLUDE_DIRECTORIES "${VESKOR_MINGW_PREFIX}/include"
    INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
    INTERFACE_LINK_LIBRARIES advapi32)

  find_library(VESKOR_ZLIB_A NAMES libz.a z REQUIRED)
  add_library(veskor_zip STATIC IMPORTED)
  set_target_properties(veskor_zip PROPERTIES
    IMPORTED_LOCATION "${VESKOR_MINGW_PREFIX}/lib/libzip.a"
    INTERFACE_INCLUDE_DIRECTORIES "${VESKOR_MINGW_PREFIX}/include"
    INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC
    INTERFACE_LINK_LIBRARIES "${VESKOR_ZLIB_A};bcrypt;advapi32")

  add_library(veskor_idn INTERFACE)
  target_link_libraries(veskor_idn INTERFACE normaliz)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
  pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  find_package(CURL REQUIRED)
  find_package(OpenSSL REQUIRED)

  add_library(veskor_sodium INTERFACE)
  target_link_libraries(veskor_sodium INTERFACE PkgConfig::SODIUM)
  add_library(veskor_zip INTERFACE)
  target_link_libraries(veskor_zip INTERFACE PkgConfig::LIBZIP)
  add_library(veskor_idn INTERFACE)
  target_link_libraries(veskor_idn INTERFACE PkgConfig::IDN2)
endif()
add_library(veskor::sodium ALIAS veskor_sodium)
add_library(veskor::zip ALIAS veskor_zip)
add_library(veskor::idn ALIAS veskor_idn)

if(VESKOR_BUILD_TESTS)
  if(WIN32)
    # Debian's GoogleTest sources, built for the target.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/third_party/googletest" EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

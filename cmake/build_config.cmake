# Build configuration: fixed when the program is built, turned into one
# generated header (build_config.h). Everything that follows from the service
# host (identifier, site origin, policy) is derived in code, not typed here.

set(VESKOR_SERVICE_HOST "localhost" CACHE STRING "Host name at which the service is reached over HTTPS")
set(VESKOR_UPDATER_PUBKEY "" CACHE STRING "Updater public key: 152 characters of Base64 (a minisign public-key file)")
set(VESKOR_DEV_TRUST_ANCHOR "" CACHE FILEPATH "PEM certificate trusted in addition to the system's (development builds only)")

set(VESKOR_DEV_DIR "${CMAKE_SOURCE_DIR}/build/dev" CACHE PATH "Development keys and certificates made at setup (never committed)")

if(VESKOR_RELEASE)
  if(VESKOR_SERVICE_HOST STREQUAL "" OR VESKOR_SERVICE_HOST STREQUAL "localhost")
    message(FATAL_ERROR "A release build needs -DVESKOR_SERVICE_HOST=<the service's host name>")
  endif()
  if(NOT VESKOR_DEV_TRUST_ANCHOR STREQUAL "")
    message(FATAL_ERROR "A release build carries no development trust anchor")
  endif()
else()
  # Development builds pair with the local demo service: its update-signing
  # key and its certificate are made once per machine, outside git.
  if(VESKOR_UPDATER_PUBKEY STREQUAL "" OR VESKOR_DEV_TRUST_ANCHOR STREQUAL "")
    execute_process(COMMAND "${CMAKE_SOURCE_DIR}/tools/dev-secrets" "${VESKOR_DEV_DIR}"
                    RESULT_VARIABLE dev_secrets_result)
    if(NOT dev_secrets_result EQUAL 0)
      message(FATAL_ERROR "tools/dev-secrets failed")
    endif()
  endif()
  if(VESKOR_UPDATER_PUBKEY STREQUAL "")
    execute_process(COMMAND base64 -w0 INPUT_FILE "${VESKOR_DEV_DIR}/minisign.pub"
                    OUTPUT_VARIABLE VESKOR_UPDATER_PUBKEY OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(VESKOR_DEV_TRUST_ANCHOR STREQUAL "")
    set(VESKOR_DEV_TRUST_ANCHOR "${VESKOR_DEV_DIR}/tls.pem")
  endif()
endif()

string(LENGTH "${VESKOR_UPDATER_PUBKEY}" pubkey_length)
if(NOT pubkey_length EQUAL 152)
  message(FATAL_ERROR "VESKOR_UPDATER_PUBKEY must be 152 characters of Base64, got ${pubkey_length}")
endif()

set(VESKOR_DEV_TRUST_ANCHOR_PEM "")
if(NOT VESKOR_DEV_TRUST_ANCHOR STREQUAL "")
  file(READ "${VESKOR_DEV_TRUST_ANCHOR}" VESKOR_DEV_TRUST_ANCHOR_PEM)
endif()

set(VESKOR_PRODUCT_NAME "VESKOR")
configure_file("${CMAKE_CURRENT_LIST_DIR}/build_config.h.in"
               "${CMAKE_BINARY_DIR}/generated/build_config.h" @ONLY)

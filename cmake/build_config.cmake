# Build configuration: fixed when the program is built, turned into one
# generated header (build_config.h). Everything that follows from the service
# host (identifier, site origin, policy) is derived in code, not typed here.

set(VESKOR_SERVICE_HOST "localhost" CACHE STRING "Host name at which the service is reached over HTTPS")
set(VESKOR_UPDATER_PUBKEY "" CACHE STRING "Updater public key: 152 characters of Base64 (a minisign public-key file)")
set(VESKOR_VERSION "0.3.0" CACHE STRING "Application version (Semantic Versioning 2.0.0)")
set(VESKOR_DEV_TRUST_ANCHOR "" CACHE FILEPATH "PEM certificate trusted in addition to the system's (development builds only)")

set(VESKOR_DEV_DIR "${CMAKE_SOURCE_DIR}/build/dev" CACHE PATH "Development keys and certificates made at setup (never committed)")

# The program compares the service host byte for byte with hosts as URL
# parsing writes them: lower case, ASCII, no trailing dot, a name rather than
# an address. A host in any other form would never match its own site.
function(veskor_service_host_problem host out)
  string(TOLOWER "${host}" canonical)
  string(REGEX REPLACE "\\.+$" "" canonical "${canonical}")
  set(problem "")
  if(host STREQUAL "")
    set(problem "is empty")
  elseif(NOT canonical MATCHES "^[a-z0-9.-]+$")
    set(problem "must be a bare host name of ASCII letters, digits, hyphens and dots (no scheme, port or path; \
an international name in its xn-- form)")
  elseif(NOT host STREQUAL canonical)
    set(problem "must be written as URLs carry it, in lower case and without a trailing dot: \"${canonical}\"")
  else()
    string(LENGTH "${host}" host_length)
    string(REPLACE "." ";" labels "${host}")
    list(GET labels -1 last_label)
    foreach(label IN LISTS labels)
      string(LENGTH "${label}" label_length)
      if(label_length EQUAL 0 OR label_length GREATER 63 OR label MATCHES "^-|-$")
        set(problem "has a label that is empty, longer than 63 characters or starts or ends with a hyphen")
      endif()
    endforeach()
    if(host_length GREATER 253)
      set(problem "is longer than 253 characters")
    elseif(last_label MATCHES "^[0-9]+$" OR last_label MATCHES "^0x[0-9a-f]*$")
      set(problem "is an IP address or ends in a number, which URLs read as an address")
    endif()
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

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

veskor_service_host_problem("${VESKOR_SERVICE_HOST}" service_host_problem)
if(NOT service_host_problem STREQUAL "")
  message(FATAL_ERROR "VESKOR_SERVICE_HOST \"${VESKOR_SERVICE_HOST}\" ${service_host_problem}")
endif()

string(LENGTH "${VESKOR_UPDATER_PUBKEY}" pubkey_length)
if(NOT pubkey_length EQUAL 152)
  message(FATAL_ERROR "VESKOR_UPDATER_PUBKEY must be 152 characters of Base64, got ${pubkey_length}")
endif()

# Semantic Versioning 2.0.0, as the update check reads versions; the three
# numbers also go into the version resource, whose fields hold 16 bits.
set(semver_number "(0|[1-9][0-9]*)")
set(semver_identifier "[0-9A-Za-z-]+")
if(NOT VESKOR_VERSION MATCHES
   "^${semver_number}\\.${semver_number}\\.${semver_number}(-${semver_identifier}(\\.${semver_identifier})*)?(\\+${semver_identifier}(\\.${semver_identifier})*)?$")
  message(FATAL_ERROR "VESKOR_VERSION \"${VESKOR_VERSION}\" is not a Semantic Versioning version such as 1.2.3")
endif()
set(VESKOR_VERSION_NUMBERS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
foreach(number ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
  string(LENGTH "${number}" digits)
  if(digits GREATER 5 OR number GREATER 65535)
    message(FATAL_ERROR "VESKOR_VERSION \"${VESKOR_VERSION}\": the version resource holds numbers up to 65535")
  endif()
endforeach()

set(VESKOR_DEV_TRUST_ANCHOR_PEM "")
if(NOT VESKOR_DEV_TRUST_ANCHOR STREQUAL "")
  file(READ "${VESKOR_DEV_TRUST_ANCHOR}" VESKOR_DEV_TRUST_ANCHOR_PEM)
endif()

set(VESKOR_PRODUCT_NAME "VESKOR")
# The publisher's name, as the code-signing certificate's subject names it:
# one line in packaging/publisher, which the installers read too.
set(publisher_file "${CMAKE_CURRENT_LIST_DIR}/../packaging/publisher")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${publisher_file}")
file(STRINGS "${publisher_file}" VESKOR_PUBLISHER LIMIT_COUNT 1)
string(FIND "${VESKOR_PUBLISHER}" "\"" quote)
string(FIND "${VESKOR_PUBLISHER}" "\\" backslash)
if(VESKOR_PUBLISHER STREQUAL "" OR quote GREATER -1 OR backslash GREATER -1)
  message(FATAL_ERROR "packaging/publisher must hold the publisher's name on its first line, without quotes or backslashes")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/build_config.h.in"
               "${CMAKE_BINARY_DIR}/generated/build_config.h" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/version_resource.h.in"
               "${CMAKE_BINARY_DIR}/generated/version_resource.h" @ONLY)

# Turns the launcher's files into one C++ source: their bytes, request paths
# and content types. The service host is filled in here so the page, its
# policy and the program always agree.
#   cmake -DOUTPUT=<file.cpp> -DSERVICE_HOST=<host> -DFILES="a|b" -P embed_files.cmake
set(entries "")
set(arrays "")
set(index 0)
string(REPLACE "|" ";" FILES "${FILES}")
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  get_filename_component(extension "${file}" LAST_EXT)
  if(extension STREQUAL ".html")
    set(type "text/html")
  elseif(extension STREQUAL ".css")
    set(type "text/css")
  elseif(extension STREQUAL ".js")
    set(type "text/javascript")
  elseif(extension STREQUAL ".svg")
    set(type "image/svg+xml")
  else()
    message(FATAL_ERROR "no content type for ${file}")
  endif()
  file(READ "${file}" text)
  string(REPLACE "@VESKOR_SERVICE_HOST@" "${SERVICE_HOST}" text "${text}")
  # Back to bytes through a temporary file, so that the hex dump sees exactly
  # what is served.
  file(WRITE "${OUTPUT}.tmp" "${text}")
  file(READ "${OUTPUT}.tmp" hex HEX)
  file(REMOVE "${OUTPUT}.tmp")
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr std::uint8_t file_${index}[${size}] = {${bytes}};\n")
  string(APPEND entries "    {\"/${name}\", \"${type}\", {file_${index}, ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.new" "// Generated from assets/launcher by cmake/embed_files.cmake; do not edit.
#include \"shell/launcher_files.h\"

namespace veskor::shell {
namespace {
${arrays}
constexpr webshell::PackagedFile files[] = {
${entries}};
}  // namespace

std::span<const webshell::PackagedFile> launcher_files() { return files; }

}  // namespace veskor::shell
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")

# Turns text files into constant character arrays in one C++ source, so the program
# carries its trained data inside itself. Run as a script:
#   cmake -DOUTPUT=<file.cpp> -DENTRIES=<symbol>=<path>|<symbol>=<path>... [-DELEMENT=<type>] -P Embed.cmake
# Each entry g_acName defines `const char g_acName[]` (the file's bytes, then a zero)
# and `const std::size_t g_uNameSize` (the file's length without the zero). ELEMENT
# (default char) is the array's element type: unsigned char for binary files.
if(NOT OUTPUT OR NOT ENTRIES)
  message(FATAL_ERROR "Embed.cmake needs OUTPUT and ENTRIES")
endif()

if(NOT ELEMENT)
  set(ELEMENT char)
endif()
string(REPLACE "|" ";" entry_list "${ENTRIES}")
set(body "// Generated at build time from the files under resources/; edit those, not this.\n#include <cstddef>\n\n")
foreach(entry ${entry_list})
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} symbol)
  math(EXPR start "${eq} + 1")
  string(SUBSTRING "${entry}" ${start} -1 path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "Embed.cmake: missing ${path}")
  endif()
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Break the list into lines of 32 bytes so the source stays readable to a compiler.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n    " bytes "${bytes}")
  string(REGEX REPLACE "^g_ac" "g_u" size_symbol "${symbol}")
  set(body "${body}extern const ${ELEMENT} ${symbol}[] = {\n    ${bytes}0x00};\n")
  set(body "${body}extern const std::size_t ${size_symbol}Size = ${size};\n\n")
endforeach()

# Rewrite only on change, so an unchanged text does not rebuild the library.
set(temporary "${OUTPUT}.tmp")
file(WRITE "${temporary}" "${body}")
file(COPY_FILE "${temporary}" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${temporary}")

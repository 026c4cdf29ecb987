# Embeds text files in a C++ header at build time, so that a program carries them in itself and
# reads nothing beside it at run time:
#   cmake -DOUTPUT=out.h -DNAMESPACE=zcli::templates -DFILES="Name=path;Other=path" -P embedtexts.cmake
# Each file becomes a function `std::string Name()` over its bytes, written as numbers (not as a
# string literal, whose length some compilers limit).
cmake_minimum_required(VERSION 3.22)
set(body "// Generated from ${FILES} by cmake/embedtexts.cmake; do not edit.\n#pragma once\n\n#include <string>\n\nnamespace ${NAMESPACE} {\n")
foreach(entry IN LISTS FILES)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} name)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${entry}" ${from} -1 path)
    file(READ "${path}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # Twenty bytes a line.
    string(REGEX REPLACE "((0x..,){20})" "\\1\n    " bytes "${bytes}")
    string(APPEND body "\ninline constexpr unsigned char ${name}Bytes[] = {\n    ${bytes}};\n"
                       "inline std::string ${name}() {\n"
                       "    return std::string(reinterpret_cast<const char*>(${name}Bytes), sizeof ${name}Bytes);\n}\n")
endforeach()
string(APPEND body "\n} // namespace ${NAMESPACE}\n")
# Written only when it changes, so that what includes it is not rebuilt for nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${body}" @ONLY)

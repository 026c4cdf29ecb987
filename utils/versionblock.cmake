# zrt_add_version_block(<target> [NAME <file name>])
#
# Gives an executable its version block: a generated source holds the block, in the binary
# layout of a Windows version resource, in the ELF section ".zrt_version", where
# GetVersionStr and GetVersionInfo find it. The values come from the project version, the
# program's description (ZRT_PROGRAM_DESCRIPTION) and the maker's identity (ZRT_MAKER_COMPANY,
# ZRT_MAKER_COPYRIGHT, ZRT_MAKER_WEB). NAME names a program other than the window in the block's
# InternalName and OriginalFilename; the window's block names ZRT1Setup and ZRT1Setup.exe.
function(zrt_add_version_block target)
    cmake_parse_arguments(PARSE_ARGV 1 block "" "NAME" "")
    set(internal_name ZRT1Setup)
    set(original_name ZRT1Setup.exe)
    if(block_NAME)
        set(internal_name ${block_NAME})
        set(original_name ${block_NAME})
    endif()
    set(values ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.txt)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
    set(version ${CMAKE_PROJECT_VERSION})
    # One line per value; the string table keeps this order.
    file(CONFIGURE OUTPUT ${values} @ONLY CONTENT [=[
file_version=@version@
product_version=@version@
language=0419
codepage=04E3
string=CompanyName=@ZRT_MAKER_COMPANY@
string=FileDescription=@ZRT_PROGRAM_DESCRIPTION@
string=FileVersion=@version@
string=InternalName=@internal_name@
string=LegalCopyright=@ZRT_MAKER_COPYRIGHT@
string=LegalTrademarks=
string=OriginalFilename=@original_name@
string=ProductName=ZRT1Setup
string=ProductVersion=1.0
string=Comments=@ZRT_MAKER_WEB@
string=SpecialBuild=
]=])
    add_custom_command(
        OUTPUT ${source}
        COMMAND zrt-versionblock-gen ${values} ${source}
        DEPENDS zrt-versionblock-gen ${values}
        COMMENT "Generating the version block of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source})
endfunction()

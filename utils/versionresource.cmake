# zrt_add_version_block(<target> [NAME <program name>]), Windows form
#
# Gives an executable its VERSIONINFO resource, compiled by the resource compiler (windres or
# rc) into the program, where GetVersionStr and GetVersionInfo find it. The values are those of
# the version block of the other systems (versionblock.cmake): the project version, the
# program's description and the maker's identity, string table 041904E3 (Russian, code page 1251).
# NAME names a program other than the window in InternalName and OriginalFilename (NAME.exe).
function(zrt_add_version_block target)
    cmake_parse_arguments(PARSE_ARGV 1 block "" "NAME" "")
    set(internal_name ZRT1Setup)
    if(block_NAME)
        set(internal_name ${block_NAME})
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    set(v ${CMAKE_PROJECT_VERSION_MAJOR},${CMAKE_PROJECT_VERSION_MINOR},${CMAKE_PROJECT_VERSION_PATCH},${CMAKE_PROJECT_VERSION_TWEAK})
    set(version ${CMAKE_PROJECT_VERSION})
    # UTF-8 text; the resource compiler is told so and stores the strings as UTF-16.
    file(CONFIGURE OUTPUT ${rc} @ONLY CONTENT [=[
#pragma code_page(65001)
1 VERSIONINFO
FILEVERSION @v@
PRODUCTVERSION @v@
FILEFLAGSMASK 0x3F
FILEFLAGS 0x0
FILEOS 0x4
FILETYPE 0x1
FILESUBTYPE 0x0
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "041904E3"
        BEGIN
            VALUE "CompanyName", "@ZRT_MAKER_COMPANY@\0"
            VALUE "FileDescription", "@ZRT_PROGRAM_DESCRIPTION@\0"
            VALUE "FileVersion", "@version@\0"
            VALUE "InternalName", "@internal_name@\0"
            VALUE "LegalCopyright", "@ZRT_MAKER_COPYRIGHT@\0"
            VALUE "LegalTrademarks", "\0"
            VALUE "OriginalFilename", "@internal_name@.exe\0"
            VALUE "ProductName", "ZRT1Setup\0"
            VALUE "ProductVersion", "1.0\0"
            VALUE "Comments", "@ZRT_MAKER_WEB@\0"
            VALUE "SpecialBuild", "\0"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x0419, 1251
    END
END
]=])
    target_sources(${target} PRIVATE ${rc})
endfunction()

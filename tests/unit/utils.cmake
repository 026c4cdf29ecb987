# The exported string and file helpers (zrtutils): one GoogleTest program. It carries a version
# block of its own, so that the version reader has "our own binary" to read.
add_executable(zrt_utils_tests
    ${CMAKE_CURRENT_LIST_DIR}/utils_cp1251.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils_extfileutils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils_extstrutils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils_hostilefiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils_testtext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils_versioninfo.cpp
)
target_link_libraries(zrt_utils_tests PRIVATE zrt::utils GTest::gtest_main)
target_compile_definitions(zrt_utils_tests PRIVATE
    ZRT_TEST_LIBRARY_FILE="$<TARGET_FILE:zrtutils>"
    ZRT_TEST_VERSION="${CMAKE_PROJECT_VERSION}"
    ZRT_TEST_COPYRIGHT="${ZRT_MAKER_COPYRIGHT}"
    ZRT_TEST_WEB="${ZRT_MAKER_WEB}"
    ZRT_TEST_COMPANY="${ZRT_MAKER_COMPANY}")
zrt_add_version_block(zrt_utils_tests)

include(GoogleTest)
gtest_discover_tests(zrt_utils_tests TEST_PREFIX "utils." PROPERTIES ENVIRONMENT "${ZRT_TEST_ENV}")

# Every entry point must leave the shared library under its own name.
set(zrt_utils_exports
    ReplaceChar ReplaceChars ReplaceChars2 RemoveChars ExtractChars RemoveLineBreaks
    RemoveDoubleSpace TrimChars TrimChar TrimCharLeft TrimCharRight InsertCharLeft
    InsertCharRight TruncLeft TruncRight ExtractParamList ExpandParamList StringsEqual
    StringsEmpty GetLineCount IdentToIntEx IdentToIntDef IntToIdentDef GetIdentNameIndex
    GetIdentNameIndexDef GetIdentValueIndex GetIdentValueIndexDef GetIdentsList
    GetIdentsStringList AnsiCompareStrEx IdentToIntExEnabled
    ValidateFileName CompressFilePath ExtractFileNameEx SplitServerPath ExtractServerName
    RemoveServerName SplitCmdLine MakeBakName ForceDirectories2 FileSize CreateBakFile
    CreateFileCopy GetTemporaryFileNameEx GetVersionStr GetVersionInfo)
add_test(NAME utils.exports
    COMMAND sh -c [=[
symbols=$(nm -D --defined-only --demangle "$0") || exit 1
missing=0
for name in "$@"; do
    printf '%s\n' "$symbols" | grep -Eq "[[:space:]]$name(\(|\$)" || { echo "not exported: $name"; missing=1; }
done
# The statically linked text-to-integer rule stays inside.
printf '%s\n' "$symbols" | grep -q 'zdevice::' && { echo "zdevice:: symbols exported"; missing=1; }
exit $missing
]=] $<TARGET_FILE:zrtutils> ${zrt_utils_exports})

# The version is written in one place: the newest entry of debian/changelog. The program's
# version block, the manual pages, the AppStream metainfo and the Debian packages all take it
# from there, so a release is made by adding a changelog entry (dch -v 1.1.6.56-1) and nothing
# else. Plain CMake, so that every build reads it the same way, Windows builds included.
#
# An entry's version is Debian's: [epoch:]upstream[-revision]. The programs carry the upstream
# part, which must be one to four dotted numbers (a Windows file version). A revision of its own
# (1.1.6.55-2, or 1.1.6.55-1+local1 from dch --local) rebuilds the same upstream release.

# zrt_changelog_entries(<file> <out>): the entries, newest first, as a list of
# "upstream@YYYY-MM-DD".
function(zrt_changelog_entries file out)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(STRINGS ${file} lines ENCODING UTF-8)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(entries)
    set(upstream)
    foreach(line IN LISTS lines)
        if(line MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\)")
            set(version ${CMAKE_MATCH_1})
            string(REGEX REPLACE "^[0-9]+:" "" upstream "${version}")
            string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
            if(NOT upstream MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
                message(FATAL_ERROR "${file}: version ${version}: the upstream part "
                                    "'${upstream}' is not one to four dotted numbers")
            endif()
        elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
            if(NOT upstream)
                message(FATAL_ERROR "${file}: a trailer line without an entry: ${line}")
            endif()
            set(year ${CMAKE_MATCH_3})
            list(FIND months ${CMAKE_MATCH_2} month)
            if(month LESS 0)
                message(FATAL_ERROR "${file}: no month: ${line}")
            endif()
            math(EXPR month "${month} + 1")
            string(REGEX REPLACE "^0" "" day ${CMAKE_MATCH_1})
            foreach(part month day)
                if(${part} LESS 10)
                    set(${part} 0${${part}})
                endif()
            endforeach()
            list(APPEND entries "${upstream}@${year}-${month}-${day}")
            set(upstream)
        endif()
    endforeach()
    if(NOT entries)
        message(FATAL_ERROR "${file}: no complete entry")
    endif()
    set(${out} ${entries} PARENT_SCOPE)
endfunction()

# zrt_changelog_version(<file> <out>): the upstream version of the newest entry.
function(zrt_changelog_version file out)
    zrt_changelog_entries(${file} entries)
    list(GET entries 0 newest)
    string(REGEX REPLACE "@.*" "" newest "${newest}")
    set(${out} ${newest} PARENT_SCOPE)
endfunction()

# zrt_changelog_releases(<file> <out>): the <release> elements of AppStream metainfo, one per
# upstream version, newest first, each dated by the first entry that made it.
function(zrt_changelog_releases file out)
    zrt_changelog_entries(${file} entries)
    set(seen)
    set(xml)
    list(REVERSE entries)
    foreach(entry IN LISTS entries)
        string(REPLACE "@" ";" parts "${entry}")
        list(GET parts 0 version)
        list(GET parts 1 date)
        if(NOT version IN_LIST seen)
            list(APPEND seen ${version})
            set(xml "    <release version=\"${version}\" date=\"${date}\"/>\n${xml}")
        endif()
    endforeach()
    string(REGEX REPLACE "\n$" "" xml "${xml}")
    set(${out} "${xml}" PARENT_SCOPE)
endfunction()

# One include root: every header of the tree is included by its layer ("link/modbusrtu.h",
# "session/pollcycle.h") from the source root, so that no folder of ours can hide a system
# header or another layer's header of the same name. zrt_check_include_root() fails the
# configuration when a target of ours has any other include directory of the source tree;
# folders of the build tree (generated files) and the install-time folders of an exported
# library are allowed.
function(zrt_check_include_root)
    set(bad)
    set(dirs ${PROJECT_SOURCE_DIR})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        foreach(sub ${subdirs})
            # Third-party sources built here (GoogleTest for Windows) are not ours to check.
            cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${sub}" NORMALIZE ours)
            if(ours)
                list(APPEND dirs ${sub})
            endif()
        endforeach()
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target ${targets})
            foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
                get_target_property(entries ${target} ${property})
                if(NOT entries)
                    continue()
                endif()
                foreach(entry ${entries})
                    if(entry STREQUAL PROJECT_SOURCE_DIR OR entry MATCHES "^\\$<INSTALL_INTERFACE:")
                        continue()
                    endif()
                    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${entry}" NORMALIZE generated)
                    if(NOT generated)
                        list(APPEND bad "${target}: ${entry}")
                    endif()
                endforeach()
            endforeach()
        endforeach()
    endwhile()
    if(bad)
        list(JOIN bad "\n  " text)
        message(FATAL_ERROR "Include directories other than the source root (include headers by "
                            "their layer, \"link/modbusrtu.h\"):\n  ${text}")
    endif()
endfunction()

# Patched copies of single files of JUCE and of other dependencies, made in the build
# tree at configure time. The originals are never touched, and configuring fails
# when a patch no longer applies (another version of the dependency).
#
# kalvex_patched_copy(<root> <path below root> <copy root> <patch file>...)
#
# Copies <root>/<path> to <copy root>/<path> (with LF line endings) and applies the
# patches in order (`patch -p1`, no fuzz).
function(kalvex_patched_copy root path copy_root)
    find_program(KALVEX_PATCH_PROGRAM patch REQUIRED)

    set(work "${CMAKE_BINARY_DIR}/patched-work")
    set(source "${root}/${path}")

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}" ${ARGN})

    file(REMOVE_RECURSE "${work}")
    file(READ "${source}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${work}/${path}" "${text}")

    foreach(patch_file IN LISTS ARGN)
        execute_process(
            COMMAND "${KALVEX_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1 -i "${patch_file}"
            WORKING_DIRECTORY "${work}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch_file} does not apply to ${source}:\n${output}")
        endif()
    endforeach()

    # Only a changed result touches the copy, so reconfiguring rebuilds nothing.
    get_filename_component(folder "${copy_root}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${work}/${path}" "${copy_root}/${path}" ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE "${work}")
endfunction()

# kalvex_patch_juce_file(<target> <path below the JUCE modules folder> <patch file>...)
#
# Makes the patched copy in <build>/juce-patched/<path> and puts <build>/juce-patched
# first on the target's include path, so that the target's `#include <path>` finds
# the patched copy.
function(kalvex_patch_juce_file target path)
    set(root "${CMAKE_BINARY_DIR}/juce-patched")
    kalvex_patched_copy("${JUCE_MODULES_DIR}" "${path}" "${root}" ${ARGN})
    target_include_directories(${target} BEFORE PRIVATE "${root}")
endfunction()

# kalvex_patch_juce_plugin_client(<target> <format> <path below juce_audio_plugin_client> <patch file>...)
#
# The same for a file of a plug-in wrapper (juce_audio_plugin_client). The format's
# translation unit (juce_audio_plugin_client_<format>.cpp) includes its wrapper by a
# path relative to itself, as the wrapper includes utility/, so the include path
# cannot redirect them: copies of both sit beside the patched file, and the target
# compiles the copied translation unit instead of the system's.
function(kalvex_patch_juce_plugin_client target format path)
    kalvex_patch_juce_file(${target} "juce_audio_plugin_client/${path}" ${ARGN})

    set(module "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(copy "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
    set(unit "juce_audio_plugin_client_${format}.cpp")

    file(COPY "${module}/utility" DESTINATION "${copy}")
    configure_file("${module}/${unit}" "${copy}/${unit}" COPYONLY)

    set_source_files_properties("${module}/${unit}" PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources(${target} PRIVATE "${copy}/${unit}")
endfunction()

# kalvex_patch_juce_module_file(<target> <module> <path below the module> <patch file>...)
#
# The same for a source file of a JUCE module that the module's translation unit
# (<module>.cpp) includes by a path relative to itself, which the include path cannot
# redirect: the patched file and a copy of the unit sit in <build>/juce-patched-modules,
# the copied unit finds the patched file beside it and every other file of the module
# in the module's own folder, and the target (with the targets that take its sources,
# such as the tests' copy of the JUCE library) compiles the copied unit instead of the
# system's. Call it once per patched file; the files must not be headers (a header of
# the module is also seen, unpatched, by everything else that includes the module).
function(kalvex_patch_juce_module_file target module path)
    set(root "${CMAKE_BINARY_DIR}/juce-patched-modules")
    kalvex_patched_copy("${JUCE_MODULES_DIR}" "${module}/${path}" "${root}" ${ARGN})

    set(unit "${module}.cpp")
    set(copy "${root}/${module}/${unit}")
    configure_file("${JUCE_MODULES_DIR}/${module}/${unit}" "${copy}" COPYONLY)

    set_source_files_properties("${JUCE_MODULES_DIR}/${module}/${unit}" PROPERTIES HEADER_FILE_ONLY TRUE)
    set_source_files_properties("${copy}" PROPERTIES INCLUDE_DIRECTORIES "${JUCE_MODULES_DIR}/${module}")

    # The patched file shadows the module's own, which the compiler cache does not
    # notice (it checks the files a unit included last time, the module's): each
    # patched file's contents go into the unit's command line.
    file(SHA1 "${root}/${module}/${path}" digest)
    set_property(SOURCE "${copy}" APPEND PROPERTY COMPILE_DEFINITIONS "KALVEX_JUCE_PATCHED_${digest}=1")
    get_target_property(sources ${target} SOURCES)
    if(NOT "${copy}" IN_LIST sources)
        target_sources(${target} PRIVATE "${copy}")
    endif()
endfunction()

# Patched copies of single JUCE files, made in the build tree at configure time.
#
# kalvex_patch_juce_file(<target> <path below the JUCE modules folder> <patch file>)
#
# Copies the JUCE file into <build>/juce-patched/<path> (with LF line endings),
# applies the patch (`patch -p1`, no fuzz) and puts <build>/juce-patched first on
# the target's include path, so that the target's `#include <path>` finds the
# patched copy. The system's JUCE is never touched, and configuring fails when the
# patch no longer applies (another JUCE version).
function(kalvex_patch_juce_file target path patch_file)
    find_program(KALVEX_PATCH_PROGRAM patch REQUIRED)

    set(root "${CMAKE_BINARY_DIR}/juce-patched")
    set(work "${CMAKE_BINARY_DIR}/juce-patched-work")
    set(source "${JUCE_MODULES_DIR}/${path}")

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}" "${patch_file}")

    file(REMOVE_RECURSE "${work}")
    file(READ "${source}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${work}/${path}" "${text}")

    execute_process(
        COMMAND "${KALVEX_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1 -i "${patch_file}"
        WORKING_DIRECTORY "${work}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)

    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${patch_file} does not apply to ${source}:\n${output}")
    endif()

    # Only a changed result touches the copy, so reconfiguring rebuilds nothing.
    get_filename_component(folder "${root}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${work}/${path}" "${root}/${path}" ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE "${work}")

    target_include_directories(${target} BEFORE PRIVATE "${root}")
endfunction()

# kalvex_patch_juce_plugin_client(<target> <format> <path below juce_audio_plugin_client> <patch file>)
#
# The same for a file of a plug-in wrapper (juce_audio_plugin_client). The format's
# translation unit (juce_audio_plugin_client_<format>.cpp) includes its wrapper by a
# path relative to itself, as the wrapper includes utility/, so the include path
# cannot redirect them: copies of both sit beside the patched file, and the target
# compiles the copied translation unit instead of the system's.
function(kalvex_patch_juce_plugin_client target format path patch_file)
    kalvex_patch_juce_file(${target} "juce_audio_plugin_client/${path}" "${patch_file}")

    set(module "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(copy "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
    set(unit "juce_audio_plugin_client_${format}.cpp")

    file(COPY "${module}/utility" DESTINATION "${copy}")
    configure_file("${module}/${unit}" "${copy}/${unit}" COPYONLY)

    set_source_files_properties("${module}/${unit}" PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources(${target} PRIVATE "${copy}/${unit}")
endfunction()

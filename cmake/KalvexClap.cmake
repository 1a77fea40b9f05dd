# The CLAP deliverable comes from clap-juce-extensions (MIT, with the CLAP headers
# and the CLAP helpers as submodules), which is neither in Debian nor in npm. The
# build takes it from a checkout of its own:
#
#   cmake -DKALVEX_CLAP_JUCE_EXTENSIONS_DIR=/path/to/clap-juce-extensions ...
#
# or, when that is empty (the default), fetches it into the build folder at the
# pinned sources (KalvexClapFetch.cmake). When neither works, only the VST3 is
# built, CMake says why and KALVEX_CLAP_STATUS (cache, internal) holds the reason.

set(KALVEX_CLAP_JUCE_EXTENSIONS_DIR "" CACHE PATH
    "clap-juce-extensions checkout with its submodules (CLAP 1.2.7); empty: fetch it (KALVEX_CLAP_REPOSITORY)")

include(KalvexClapFetch)

set(KALVEX_CLAP_EXPECTED_VERSION "1.2.7")

# Adds <target>_CLAP, the CLAP plug-in over the shared plug-in library `target`,
# when the dependency is there. Sets KALVEX_WITH_CLAP (cache, internal) to ON or
# OFF so that the build scripts know whether there is a .clap to install.
function(kalvex_add_clap target)
    set(oneValueArgs CLAP_ID)
    set(multiValueArgs CLAP_FEATURES)
    cmake_parse_arguments(ARG "" "${oneValueArgs}" "${multiValueArgs}" ${ARGN})

    set(KALVEX_WITH_CLAP OFF CACHE INTERNAL "")
    set(KALVEX_CLAP_STATUS "" CACHE INTERNAL "")
    set(KALVEX_CLAP_SOURCE_DIR "" CACHE INTERNAL "")

    if(KALVEX_CLAP_JUCE_EXTENSIONS_DIR)
        get_filename_component(dir "${KALVEX_CLAP_JUCE_EXTENSIONS_DIR}" ABSOLUTE)
    elseif(KALVEX_CLAP_FETCH)
        kalvex_fetch_clap_juce_extensions(dir reason)
        if(NOT dir)
            set(KALVEX_CLAP_STATUS "${reason}" CACHE INTERNAL "")
            message(STATUS "CLAP: skipped, only the VST3 is built: ${reason}")
            return()
        endif()
    else()
        set(KALVEX_CLAP_STATUS "KALVEX_CLAP_JUCE_EXTENSIONS_DIR is not set and KALVEX_CLAP_FETCH is OFF" CACHE INTERNAL "")
        message(STATUS "CLAP: skipped, only the VST3 is built: ${KALVEX_CLAP_STATUS}")
        return()
    endif()
    set(version_header "${dir}/clap-libs/clap/include/clap/version.h")

    if(NOT EXISTS "${dir}/CMakeLists.txt" OR NOT EXISTS "${dir}/cmake/ClapTargetHelpers.cmake")
        message(FATAL_ERROR "CLAP: ${dir} is not a clap-juce-extensions checkout "
                            "(KALVEX_CLAP_JUCE_EXTENSIONS_DIR)")
    endif()

    if(NOT EXISTS "${version_header}" OR NOT EXISTS "${dir}/clap-libs/clap-helpers/include/clap/helpers/plugin.hh")
        message(FATAL_ERROR "CLAP: ${dir} lacks its submodules clap-libs/clap and clap-libs/clap-helpers "
                            "(git submodule update --init --recursive)")
    endif()

    file(STRINGS "${version_header}" version_lines REGEX "#define CLAP_VERSION_(MAJOR|MINOR|REVISION) ")
    set(found_version "")
    foreach(part MAJOR MINOR REVISION)
        string(REGEX MATCH "CLAP_VERSION_${part} ([0-9]+)" _ "${version_lines}")
        list(APPEND found_version "${CMAKE_MATCH_1}")
    endforeach()
    list(JOIN found_version "." found_version)

    if(NOT found_version STREQUAL KALVEX_CLAP_EXPECTED_VERSION)
        message(WARNING "CLAP: the headers in ${dir} are CLAP ${found_version}; "
                        "KALVEX EQ is built and tested against CLAP ${KALVEX_CLAP_EXPECTED_VERSION}")
    endif()

    # Its examples would download JUCE: never build them.
    set(CLAP_JUCE_EXTENSIONS_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
    add_subdirectory("${dir}" "${CMAKE_BINARY_DIR}/clap-juce-extensions" EXCLUDE_FROM_ALL)

    clap_juce_extensions_plugin(TARGET ${target}
        CLAP_ID "${ARG_CLAP_ID}"
        CLAP_FEATURES ${ARG_CLAP_FEATURES}
        CLAP_MANUAL_URL ""
        CLAP_SUPPORT_URL "")

    # The wrapper is built with patches of ours (plugin/clap-patches, see each one's
    # header): the editor's resize hints, no parameter events for a state the host
    # loads, and the host's name handed to JUCE. The target compiles the patched copy
    # instead of the checkout's file.
    include(JucePatches)
    set(wrapper src/wrapper/clap-juce-wrapper.cpp)
    set(patches "${PROJECT_SOURCE_DIR}/plugin/clap-patches")
    kalvex_patched_copy("${dir}" "${wrapper}" "${CMAKE_BINARY_DIR}/clap-patched"
        "${patches}/clap-resize-hints.patch"
        "${patches}/clap-quiet-state-load.patch"
        "${patches}/clap-host-name.patch")
    set_source_files_properties("${dir}/${wrapper}" PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources(${target}_CLAP PRIVATE "${CMAKE_BINARY_DIR}/clap-patched/${wrapper}")

    # The target compiles nothing but the dependency's wrapper: its warnings are not
    # ours to fix.
    target_compile_options(${target}_CLAP PRIVATE -w)

    set(KALVEX_WITH_CLAP ON CACHE INTERNAL "")
    set(KALVEX_CLAP_SOURCE_DIR "${dir}" CACHE INTERNAL "")
    message(STATUS "CLAP: building KALVEX EQ.clap with clap-juce-extensions from ${dir} (CLAP ${found_version})")
endfunction()

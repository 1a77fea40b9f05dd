# KALVEX EQ's JUCE settings, in one place.
#
# KALVEX_JUCE_PRODUCT_DEFINITIONS: what the plug-ins are built with, and every other
# program that compiles our sources (the benchmarks, the panel screenshot tool, the
# art generator).
#
# KALVEX_JUCE_TEST_DEFINITIONS: what the tests add on top: JUCE's VST3 hosting (the
# host-level tests load the built .vst3) and modal loops (the tests pump the message
# loop with MessageManager::runDispatchLoopUntil). They never reach the plug-ins:
# the tests link their own copy of our sources and JUCE compiled with them
# (kalvex_add_testing_library), since these settings change JUCE's class layouts,
# and code built with one set must never be linked with JUCE built with another.

set(KALVEX_JUCE_PRODUCT_DEFINITIONS
    # The VST3 class identifiers come from our own codes, not from a VST2 id.
    JUCE_VST3_CAN_REPLACE_VST2=0
    # Hosts that speak VST3 deliver controller messages only through the
    # wrapper's MIDI-controller emulation, which MIDI learn needs.
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    # Debian's JUCE has no bundled image codecs: use the system libpng/libjpeg.
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    # The audio path runs with flush-to-zero and denormals-are-zero set, so the
    # oversamplers need no snapping of small states at block edges (which would
    # make the output depend on where the host's blocks begin).
    JUCE_DSP_ENABLE_SNAP_TO_ZERO=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

set(KALVEX_JUCE_TEST_DEFINITIONS
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODAL_LOOPS_PERMITTED=1)

# Adds <name>: a static library of the same sources, JUCE modules, plug-in identity
# and settings as the plug-in library <product>, plus KALVEX_JUCE_TEST_DEFINITIONS.
# Call it after everything has been added to <product> (the resources add to it too).
function(kalvex_add_testing_library name product)
    get_target_property(sources ${product} SOURCES)
    get_target_property(definitions ${product} COMPILE_DEFINITIONS)
    get_target_property(includes ${product} INCLUDE_DIRECTORIES)
    get_target_property(libraries ${product} LINK_LIBRARIES)
    get_target_property(interface_libraries ${product} INTERFACE_LINK_LIBRARIES)

    # The product's imported libraries, visible here too.
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    find_package(ZLIB REQUIRED)

    add_library(${name} STATIC ${sources})

    # Source files' own options are set per folder: bring them here.
    get_target_property(product_dir ${product} SOURCE_DIR)
    foreach(source IN LISTS sources)
        get_source_file_property(options "${source}" DIRECTORY "${product_dir}" COMPILE_OPTIONS)
        if(options)
            set_source_files_properties("${source}" PROPERTIES COMPILE_OPTIONS "${options}")
        endif()
    endforeach()
    target_compile_definitions(${name} PRIVATE ${definitions} PUBLIC ${KALVEX_JUCE_TEST_DEFINITIONS})
    target_include_directories(${name} PRIVATE ${includes})

    # The tests are compiled with everything the library is compiled with: what the
    # product library is compiled with (with the JUCE modules' own settings and
    # include folders, which its usage requirements leave out), and the above.
    target_include_directories(${name} INTERFACE "$<TARGET_PROPERTY:${product},INCLUDE_DIRECTORIES>")
    target_compile_definitions(${name} INTERFACE "$<TARGET_PROPERTY:${product},COMPILE_DEFINITIONS>")
    target_compile_options(${name} INTERFACE "$<TARGET_PROPERTY:${product},COMPILE_OPTIONS>")
    target_link_libraries(${name} PRIVATE ${libraries} INTERFACE ${interface_libraries})

    foreach(property CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
        get_target_property(value ${product} ${property})
        if(NOT value STREQUAL "value-NOTFOUND")
            set_target_properties(${name} PROPERTIES ${property} "${value}")
        endif()
    endforeach()
endfunction()

# Lets the program <target> use the plug-in library <product>: compiled with exactly
# its JUCE settings and plug-in identity (its usage requirements leave some out), and
# linked with it, so JUCE is not compiled again.
function(kalvex_link_plugin_library target product)
    target_include_directories(${target} PRIVATE "$<TARGET_PROPERTY:${product},INCLUDE_DIRECTORIES>")
    target_compile_definitions(${target} PRIVATE "$<TARGET_PROPERTY:${product},COMPILE_DEFINITIONS>")
    target_compile_options(${target} PRIVATE "$<TARGET_PROPERTY:${product},COMPILE_OPTIONS>")
    target_link_libraries(${target} PRIVATE ${product})
endfunction()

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
# So there are two configurations, each with JUCE compiled once and its own set of
# layer libraries (cmake/KalvexLayers.cmake): KalvexJuce and KalvexJuce_Testing.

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

# Adds <name>: a static library of the same JUCE modules, plug-in identity and settings
# as the JUCE library <product> (the plug-in's shared code target, which compiles JUCE),
# plus KALVEX_JUCE_TEST_DEFINITIONS. Call it after everything has been added to <product>.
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

    if(NOT sources)
        set(sources "")
    endif()
    add_library(${name} STATIC ${sources})

    target_compile_definitions(${name} PRIVATE ${definitions} PUBLIC ${KALVEX_JUCE_TEST_DEFINITIONS})
    target_include_directories(${name} PRIVATE ${includes})
    target_link_libraries(${name} PRIVATE ${libraries} INTERFACE ${interface_libraries})

    foreach(property CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
        get_target_property(value ${product} ${property})
        if(NOT value STREQUAL "value-NOTFOUND")
            set_target_properties(${name} PROPERTIES ${property} "${value}")
        endif()
    endforeach()
endfunction()

# Adds <name>, the JUCE configuration target of one configuration: an interface target
# that compiles what links it exactly as the JUCE library <library> is compiled (its JUCE
# settings, module settings and plug-in identity, which its usage requirements leave
# out) and links that library, so JUCE is compiled once per configuration. The layer
# libraries (cmake/KalvexLayers.cmake), the tests, benchmarks and tools link it.
function(kalvex_add_juce_configuration name library)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>")
    target_compile_definitions(${name} INTERFACE "$<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>")
    target_compile_options(${name} INTERFACE "$<TARGET_PROPERTY:${library},COMPILE_OPTIONS>")
    target_link_libraries(${name} INTERFACE ${library})
endfunction()

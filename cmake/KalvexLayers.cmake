# KALVEX EQ's code in layers: one static library per layer, each linking only the
# layers below it, on top of a JUCE configuration target (cmake/KalvexJuceConfig.cmake):
#
#   KalvexCore     core/        the processor, DSP, parameters, state platform, MIDI
#                               learn, presets, settings; owns the log and lifetime hooks
#   KalvexOnline   online/      update checker, background jobs, editor link, diagnostics
#   KalvexLook     ui/look/     palette, fonts, look-and-feels, drawing parts, glass parts,
#                               dialogs, the main panel, the curve display, help texts
#   KalvexPresets  ui/presets/  preset browser, metadata card, adapter
#   KalvexEditor   ui/editor/   editor window, top bar, menus, cards
#   KalvexPlugin   plugin/      the entry: createPluginFilter, createEditor and the start-up
#                               wiring of the hooks; an object library, so every program that
#                               links it (the plug-ins, tests, benchmarks, tools) carries it whole
#
# The rule is kept by the build: the sources of a layer are compiled with one include
# root of their own, <build>/layers/<layer>, which holds links to the folders of that layer
# and of the layers below it and nothing else, so an include of a higher layer's header
# ("ui/editor/KalvexEditor.h" in core/) finds no file and does not compile. A path
# relative to the including file ("../../ui/editor/KalvexEditor.h") is found without the
# root: cmake/KalvexLayerCheck.cmake stops the layer's build on one that leaves the
# layer's folders.

set(KALVEX_LAYERS core online look presets editor plugin)

set(KALVEX_LAYER_FOLDER_core core)
set(KALVEX_LAYER_FOLDER_online online)
set(KALVEX_LAYER_FOLDER_look ui/look)
set(KALVEX_LAYER_FOLDER_presets ui/presets)
set(KALVEX_LAYER_FOLDER_editor ui/editor)
set(KALVEX_LAYER_FOLDER_plugin plugin)

set(KALVEX_LAYER_TARGET_core KalvexCore)
set(KALVEX_LAYER_TARGET_online KalvexOnline)
set(KALVEX_LAYER_TARGET_look KalvexLook)
set(KALVEX_LAYER_TARGET_presets KalvexPresets)
set(KALVEX_LAYER_TARGET_editor KalvexEditor)
set(KALVEX_LAYER_TARGET_plugin KalvexPlugin)

# Makes <build>/layers/<layer> with a link to each of the given source folders; sets
# <out_var> to it.
function(_kalvex_layer_include_root out_var layer)
    set(root "${CMAKE_BINARY_DIR}/layers/${layer}")

    foreach(folder IN LISTS ARGN)
        set(link "${root}/${folder}")
        get_filename_component(parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")

        # A link left by another source tree (a moved checkout) is replaced.
        if(IS_SYMLINK "${link}")
            file(READ_SYMLINK "${link}" target)
            if(NOT target STREQUAL "${PROJECT_SOURCE_DIR}/${folder}")
                file(REMOVE "${link}")
            endif()
        endif()

        if(NOT IS_SYMLINK "${link}")
            file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
        endif()
    endforeach()

    set(${out_var} "${root}" PARENT_SCOPE)
endfunction()

# A target that runs cmake/KalvexLayerCheck.cmake over the layer's sources whenever one
# of them changes (one per layer, shared by both configurations); sets <out_var> to it.
function(_kalvex_layer_check out_var layer sources)
    set(target "KalvexLayerCheck_${layer}")
    set(${out_var} ${target} PARENT_SCOPE)

    if(TARGET ${target})
        return()
    endif()

    set(list "${CMAKE_BINARY_DIR}/layers/${layer}.sources")
    list(JOIN sources "\n" text)
    file(CONFIGURE OUTPUT "${list}" CONTENT "${text}\n" @ONLY)

    set(stamp "${CMAKE_BINARY_DIR}/layers/${layer}.checked")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" -DLAYER=${layer} "-DROOT=${PROJECT_SOURCE_DIR}" "-DFOLDERS=${ARGN}"
                "-DSOURCES=${list}" "-DSTAMP=${stamp}" -P "${PROJECT_SOURCE_DIR}/cmake/KalvexLayerCheck.cmake"
        DEPENDS ${sources} "${list}" "${PROJECT_SOURCE_DIR}/cmake/KalvexLayerCheck.cmake"
        COMMENT "Checking the includes of the ${layer} layer"
        VERBATIM)
    add_custom_target(${target} DEPENDS "${stamp}")
endfunction()

# The sources of a layer: every .cpp and .h below its folder (only those directly in
# plugin/, which also holds the build definitions).
function(_kalvex_layer_sources out_var layer)
    set(folder "${PROJECT_SOURCE_DIR}/${KALVEX_LAYER_FOLDER_${layer}}")

    if(layer STREQUAL "plugin")
        file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
    endif()

    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# Adds the layer libraries of one JUCE configuration: the targets above with <suffix>
# appended ("" for the plug-ins, "_Testing" for the tests), compiled with the settings of
# <juce> (kalvex_add_juce_configuration) and linked with its JUCE library. A program uses
# them all by linking KalvexPlugin<suffix> and <juce> (for the compile settings).
function(kalvex_add_layers suffix juce)
    set(folders "")
    set(below "")

    foreach(layer IN LISTS KALVEX_LAYERS)
        list(APPEND folders "${KALVEX_LAYER_FOLDER_${layer}}")
        _kalvex_layer_include_root(root ${layer} ${folders})
        _kalvex_layer_sources(sources ${layer})

        set(target "${KALVEX_LAYER_TARGET_${layer}}${suffix}")
        _kalvex_layer_check(check ${layer} "${sources}" ${folders})

        if(layer STREQUAL "plugin")
            add_library(${target} OBJECT ${sources})
            # Whoever links the entry sees every layer's folders.
            target_include_directories(${target} INTERFACE "${root}")
        else()
            add_library(${target} STATIC ${sources})
        endif()

        target_include_directories(${target} PRIVATE "${root}")

        # The JUCE settings reach only the layer's own compilation, not whatever links
        # it (the plug-in wrappers have their own).
        target_link_libraries(${target} PRIVATE ${juce} PUBLIC ${below})

        # A layer's sources compile while the layers below (and JUCE) still compile:
        # a static library needs only the headers of what it links.
        set_target_properties(${target} PROPERTIES
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN TRUE
            OPTIMIZE_DEPENDENCIES TRUE)

        add_dependencies(${target} ${check})

        set(below ${target})
    endforeach()
endfunction()

# Run as a script (cmake -P) by the build of each layer library, before its sources are
# compiled: an include in quotes that a file of the layer finds beside itself (a path
# relative to the file, "../x.h") must stay inside the folders the layer may see. The
# layer's include root (cmake/KalvexLayers.cmake) already keeps every other include
# inside them; this closes the one way around it.
#
#   cmake -DLAYER=<name> -DROOT=<source root> -DFOLDERS=<folder;...> -DSTAMP=<file>
#         -DSOURCES=<file listing the layer's sources, one a line> -P KalvexLayerCheck.cmake

file(STRINGS "${SOURCES}" sources)
set(errors "")

foreach(source IN LISTS sources)
    get_filename_component(dir "${source}" DIRECTORY)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")

    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" name "${line}")

        if(NOT EXISTS "${dir}/${name}")
            continue()
        endif()

        get_filename_component(found "${dir}/${name}" REALPATH)
        set(inside FALSE)

        foreach(folder IN LISTS FOLDERS)
            get_filename_component(allowed "${ROOT}/${folder}" REALPATH)
            string(FIND "${found}/" "${allowed}/" at)
            if(at EQUAL 0)
                set(inside TRUE)
            endif()
        endforeach()

        if(NOT inside)
            file(RELATIVE_PATH where "${ROOT}" "${source}")
            string(APPEND errors "\n  ${where}: #include \"${name}\" is outside the ${LAYER} layer and the layers below it")
        endif()
    endforeach()
endforeach()

if(errors)
    message(FATAL_ERROR "Upward include:${errors}")
endif()

file(TOUCH "${STAMP}")

# Collects the plug-in's own sources. Every .cpp below core/, ui/ and online/
# belongs to the shared plug-in library.
function(kalvex_collect_sources out_var root)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${root}/core/*.cpp" "${root}/core/*.h"
        "${root}/ui/*.cpp" "${root}/ui/*.h"
        "${root}/online/*.cpp" "${root}/online/*.h")
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

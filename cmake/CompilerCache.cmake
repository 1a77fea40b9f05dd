# Use ccache when it is installed; paths are made relative to the source tree so
# that several build folders share one cache.
find_program(KALVEX_CCACHE ccache)
if(KALVEX_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${CMAKE_SOURCE_DIR};CCACHE_NOHASHDIR=1;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${KALVEX_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_C_COMPILER_LAUNCHER}")
    message(STATUS "Using ccache: ${KALVEX_CCACHE}")
endif()

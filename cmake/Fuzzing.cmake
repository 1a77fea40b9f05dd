# KALVEX_BUILD_FUZZ: the libFuzzer programs of the readers of outside input
# (tests/fuzz/targets), in a configuration of their own built with clang. tools/fuzz.sh
# configures it with AddressSanitizer and UndefinedBehaviorSanitizer for everything
# (KALVEX_SANITIZER=address,undefined), builds it in build/fuzz and runs it. Our layers
# and the programs carry libFuzzer's coverage instrumentation (tests/fuzz/targets);
# JUCE does not: its big-number arithmetic alone would take most of the time.
option(KALVEX_BUILD_FUZZ "Build the libFuzzer programs of the readers of outside input (clang only)" OFF)

if(KALVEX_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KALVEX_BUILD_FUZZ needs clang (libFuzzer): configure with CXX=clang++-14 CC=clang-14")
    endif()

    message(STATUS "Fuzzing: libFuzzer programs in tests/fuzz/targets")
endif()

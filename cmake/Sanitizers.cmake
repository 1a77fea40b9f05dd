# KALVEX_SANITIZER: build everything (our code, the JUCE modules, the tests) with
# one of the compiler's sanitizers, in a build folder of its own:
#   cmake -B build/tsan -DKALVEX_SANITIZER=thread
# "thread" finds data races between the audio, message and host threads;
# "address,undefined" finds memory errors, leaks and undefined behaviour:
#   cmake -B build/asan -DKALVEX_SANITIZER=address,undefined
# "address" and "undefined" alone are accepted too.
set(KALVEX_SANITIZER "" CACHE STRING "Sanitizer for every target: thread, address,undefined, address, undefined, or empty")

if(KALVEX_SANITIZER)
    if(NOT KALVEX_SANITIZER MATCHES "^(thread|address,undefined|address|undefined)$")
        message(FATAL_ERROR "KALVEX_SANITIZER must be thread, address,undefined, address or undefined, not '${KALVEX_SANITIZER}'")
    endif()

    add_compile_options(-fsanitize=${KALVEX_SANITIZER} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${KALVEX_SANITIZER})
    message(STATUS "Sanitizer: ${KALVEX_SANITIZER}")
endif()

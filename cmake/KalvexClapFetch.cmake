# Fetches clap-juce-extensions with its two submodules (the CLAP headers and the
# CLAP helpers) into the build folder, at the sources KALVEX EQ.clap is built and
# tested with, when no checkout is given (KALVEX_CLAP_JUCE_EXTENSIONS_DIR empty).
#
# What is built is pinned by content: for each of the three repositories, the git
# object ids of the files and folders the build uses (below). A fetched repository
# is searched, from its ref back through its history (then its other branches and
# tags), for the newest commit that holds exactly those; a repository without such
# a commit is refused. So the ref only says where to look first, and a mirror can
# serve the same sources under any URL.
#
# The three repositories are cloned into <build>/_deps once; later configures use
# that tree without the network. A fetch that fails (no network, a time-out, no
# commit with the pinned sources) leaves the CLAP out and says why in
# KALVEX_CLAP_STATUS; the same fetch is not tried again in that build folder until
# <build>/_deps/clap-juce-extensions.failed is removed (tools/build.sh does that on
# each run).

set(KALVEX_CLAP_REPOSITORY "https://github.com/free-audio/clap-juce-extensions.git" CACHE STRING
    "clap-juce-extensions git repository to fetch from when KALVEX_CLAP_JUCE_EXTENSIONS_DIR is empty (a mirror's URL works)")
set(KALVEX_CLAP_REF "HEAD" CACHE STRING
    "Branch, tag or commit of KALVEX_CLAP_REPOSITORY from which to search back for the pinned sources")
set(KALVEX_CLAP_HEADERS_REPOSITORY "" CACHE STRING
    "CLAP headers git repository; empty: clap.git beside KALVEX_CLAP_REPOSITORY")
set(KALVEX_CLAP_HEADERS_REF "1.2.7" CACHE STRING
    "Branch, tag or commit of the CLAP headers repository from which to search back for the pinned sources")
set(KALVEX_CLAP_HELPERS_REPOSITORY "" CACHE STRING
    "CLAP helpers git repository; empty: clap-helpers.git beside KALVEX_CLAP_REPOSITORY")
set(KALVEX_CLAP_HELPERS_REF "HEAD" CACHE STRING
    "Branch, tag or commit of the CLAP helpers repository from which to search back for the pinned sources")
set(KALVEX_CLAP_FETCH_TIMEOUT "60" CACHE STRING "Seconds allowed for each git step of the fetch")
option(KALVEX_CLAP_FETCH "Fetch clap-juce-extensions when KALVEX_CLAP_JUCE_EXTENSIONS_DIR is empty" ON)

# The pinned sources: "<path> <git object id>" pairs, as `git rev-parse <commit>:<path>`
# prints them. clap-juce-extensions, then CLAP 1.2.7, then the CLAP helpers.
set(KALVEX_CLAP_PINNED_WRAPPER
    "CMakeLists.txt 85ba289e3701e81702db857b1592848873e3ac7d"
    "cmake b62eea1983590458dd6e2090093ede68e570f4f7"
    "include 1b423184bd841278321ea2b15dec097e37c58778"
    "src 422c40f3445b71d2646b96d75e828f75224b0aab")
set(KALVEX_CLAP_PINNED_HEADERS
    "CMakeLists.txt 4b97429785dcf8ff0fbe3d9c584d4fd362c18be6"
    "include 8099c9d139cdb7328693bb9f317755394cfd26f4")
set(KALVEX_CLAP_PINNED_HELPERS
    "CMakeLists.txt cfe65ade0ef71bfb9972b8cb68c901042b969b52"
    "cmake 539f224e31b9c87fdd93d37c0d795a96608b0c10"
    "include 25ff899188b9d5d3b02b5ab9ae63b29a129a23aa")

# Runs git with a time-out, never asking for credentials. Sets <out_ok> to TRUE or
# FALSE and <out_text> to what git printed.
function(_kalvex_git out_ok out_text)
    cmake_parse_arguments(ARG "" "INPUT_FILE;WORKING_DIRECTORY" "COMMAND" ${ARGN})
    set(extra "")
    if(ARG_INPUT_FILE)
        list(APPEND extra INPUT_FILE "${ARG_INPUT_FILE}")
    endif()
    if(ARG_WORKING_DIRECTORY)
        list(APPEND extra WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
    endif()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env GIT_TERMINAL_PROMPT=0 GIT_ASKPASS=true
                "${GIT_EXECUTABLE}" -c http.lowSpeedLimit=1000 -c http.lowSpeedTime=15 ${ARG_COMMAND}
        ${extra}
        TIMEOUT ${KALVEX_CLAP_FETCH_TIMEOUT}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    string(STRIP "${output}" output)
    if(result EQUAL 0)
        set(${out_ok} TRUE PARENT_SCOPE)
    else()
        set(${out_ok} FALSE PARENT_SCOPE)
        set(output "${output} (${result})")
    endif()
    set(${out_text} "${output}" PARENT_SCOPE)
endfunction()

# Clones <url> into <dest> (which must not exist or be empty) and checks out the
# newest commit, from <ref> back, whose <pins> match. Sets <out_error> to "" on
# success, else to the reason.
function(_kalvex_fetch_pinned out_error url ref dest pins)
    _kalvex_git(ok text COMMAND clone --quiet --no-checkout "${url}" "${dest}")
    if(NOT ok)
        set(${out_error} "could not clone ${url} (${text})" PARENT_SCOPE)
        return()
    endif()

    set(paths "")
    foreach(pin IN LISTS pins)
        string(REGEX REPLACE " .*" "" path "${pin}")
        list(APPEND paths "${path}")
    endforeach()

    # Candidates: the ref itself, then every commit before it that changed a pinned
    # path, then those of the other branches (remote-tracking ones in this clone) and tags.
    _kalvex_git(ok head COMMAND -C "${dest}" rev-parse --verify --quiet "${ref}^{commit}")
    if(NOT ok)
        set(${out_error} "${url} has no ${ref}" PARENT_SCOPE)
        return()
    endif()
    _kalvex_git(ok history COMMAND -C "${dest}" rev-list --max-count=5000 "${head}" --branches --remotes --tags -- ${paths})
    if(NOT ok)
        set(${out_error} "could not read the history of ${url} (${history})" PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "\n" ";" candidates "${head}\n${history}")
    list(REMOVE_DUPLICATES candidates)
    list(REMOVE_ITEM candidates "")

    # One `git cat-file` answers "<commit>:<path>" for every candidate at once.
    set(query "")
    foreach(commit IN LISTS candidates)
        foreach(path IN LISTS paths)
            string(APPEND query "${commit}:${path}\n")
        endforeach()
    endforeach()
    set(query_file "${dest}.query")
    file(WRITE "${query_file}" "${query}")
    _kalvex_git(ok answers COMMAND -C "${dest}" cat-file "--batch-check=%(objectname)" INPUT_FILE "${query_file}")
    file(REMOVE "${query_file}")
    if(NOT ok)
        set(${out_error} "could not read ${url} (${answers})" PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "\n" ";" answers "${answers}")

    set(wanted "")
    foreach(pin IN LISTS pins)
        string(REGEX MATCH "[^ ]+$" id "${pin}")
        list(APPEND wanted "${id}")
    endforeach()
    list(LENGTH paths per_commit)

    set(found "")
    set(index 0)
    foreach(commit IN LISTS candidates)
        list(SUBLIST answers ${index} ${per_commit} ids)
        math(EXPR index "${index} + ${per_commit}")
        if(ids STREQUAL wanted)
            set(found "${commit}")
            break()
        endif()
    endforeach()

    if(NOT found)
        set(${out_error} "${url} (from ${ref} back) has no commit with the sources KALVEX EQ is built with" PARENT_SCOPE)
        return()
    endif()

    _kalvex_git(ok text COMMAND -C "${dest}" -c advice.detachedHead=false checkout --quiet --detach "${found}")
    if(NOT ok)
        set(${out_error} "could not check out ${found} of ${url} (${text})" PARENT_SCOPE)
        return()
    endif()
    set(${out_error} "" PARENT_SCOPE)
endfunction()

# Sets <out_dir> to the fetched clap-juce-extensions folder, or to "" when it could
# not be fetched; then <out_reason> says why.
function(kalvex_fetch_clap_juce_extensions out_dir out_reason)
    set(${out_dir} "" PARENT_SCOPE)

    find_package(Git QUIET)
    if(NOT GIT_FOUND)
        set(${out_reason} "git is not installed, so clap-juce-extensions could not be fetched" PARENT_SCOPE)
        return()
    endif()

    set(url "${KALVEX_CLAP_REPOSITORY}")
    string(REGEX REPLACE "/+$" "" base "${url}")
    string(REGEX REPLACE "/[^/]*$" "" base "${base}")
    set(headers_url "${KALVEX_CLAP_HEADERS_REPOSITORY}")
    if(NOT headers_url)
        set(headers_url "${base}/clap.git")
    endif()
    set(helpers_url "${KALVEX_CLAP_HELPERS_REPOSITORY}")
    if(NOT helpers_url)
        set(helpers_url "${base}/clap-helpers.git")
    endif()

    set(deps "${CMAKE_BINARY_DIR}/_deps")
    set(dest "${deps}/clap-juce-extensions-src")
    set(stamp "${deps}/clap-juce-extensions.stamp")
    set(failed "${deps}/clap-juce-extensions.failed")
    string(JOIN "\n" key
        "${url} ${KALVEX_CLAP_REF}" ${KALVEX_CLAP_PINNED_WRAPPER}
        "${headers_url} ${KALVEX_CLAP_HEADERS_REF}" ${KALVEX_CLAP_PINNED_HEADERS}
        "${helpers_url} ${KALVEX_CLAP_HELPERS_REF}" ${KALVEX_CLAP_PINNED_HELPERS})

    if(EXISTS "${stamp}" AND EXISTS "${dest}/CMakeLists.txt")
        file(READ "${stamp}" done)
        if(done STREQUAL key)
            set(${out_dir} "${dest}" PARENT_SCOPE)
            return()
        endif()
    endif()

    if(EXISTS "${failed}")
        file(READ "${failed}" failure)
        string(FIND "${failure}" "\n" end)
        string(SUBSTRING "${failure}" 0 ${end} reason)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${failure}" ${end} -1 failed_key)
        if(failed_key STREQUAL key)
            set(${out_reason} "${reason} (an earlier try in this build folder; remove ${failed} to try again)" PARENT_SCOPE)
            return()
        endif()
    endif()

    message(STATUS "CLAP: fetching clap-juce-extensions from ${url}")
    file(REMOVE_RECURSE "${dest}" "${dest}.part" "${stamp}" "${failed}")
    set(part "${dest}.part")

    _kalvex_fetch_pinned(error "${url}" "${KALVEX_CLAP_REF}" "${part}" "${KALVEX_CLAP_PINNED_WRAPPER}")
    if(NOT error)
        # The submodules are cloned at their own pins, not at the commits the
        # wrapper's history records.
        file(REMOVE_RECURSE "${part}/clap-libs/clap" "${part}/clap-libs/clap-helpers")
        _kalvex_fetch_pinned(error "${headers_url}" "${KALVEX_CLAP_HEADERS_REF}" "${part}/clap-libs/clap"
                             "${KALVEX_CLAP_PINNED_HEADERS}")
    endif()
    if(NOT error)
        _kalvex_fetch_pinned(error "${helpers_url}" "${KALVEX_CLAP_HELPERS_REF}" "${part}/clap-libs/clap-helpers"
                             "${KALVEX_CLAP_PINNED_HELPERS}")
    endif()

    if(error)
        file(REMOVE_RECURSE "${part}")
        string(REPLACE "\n" " " error "${error}")
        file(WRITE "${failed}" "${error}\n${key}")
        set(${out_reason} "${error}" PARENT_SCOPE)
        return()
    endif()

    file(RENAME "${part}" "${dest}")
    file(WRITE "${stamp}" "${key}")
    set(${out_dir} "${dest}" PARENT_SCOPE)
endfunction()

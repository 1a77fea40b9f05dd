#pragma once

// The version and build number come from the build: the project's VERSION and
// KALVEX_BUILD_NUMBER in the top CMakeLists.txt.
#if ! defined(KALVEX_VERSION) || ! defined(KALVEX_BUILD_NUMBER)
 #error "KALVEX_VERSION and KALVEX_BUILD_NUMBER are defined by the build (CMakeLists.txt)"
#endif

/** The product word, version and build number that the online services, the
    diagnostics and the interface print: the update request's User-Agent, the update
    texts, the system report and the About card. */
namespace velk::online
{
/** The product word. */
inline constexpr const char* productWord = "KALVEX";

/** The running version, compared with the newest release. */
inline constexpr const char* productVersion = KALVEX_VERSION;

/** The build number shown beside the version. */
inline constexpr int productBuild = KALVEX_BUILD_NUMBER;
} // namespace velk::online

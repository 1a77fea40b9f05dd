#pragma once

/** The product word and version that the online services and the diagnostics
    print: the update request's User-Agent, the update texts and the system report. */
namespace velk::online
{
/** The product word. */
inline constexpr const char* productWord = "KALVEX";

/** The running version, compared with the newest release. */
inline constexpr const char* productVersion = "1.1.3";
} // namespace velk::online

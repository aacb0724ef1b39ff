// Run-time errors. Any operation that meets an error it does not handle
// itself throws a RunTimeError; the one error handler reports it and ends
// the program.
#pragma once

#include <string>

namespace zef {

struct Workspace;

constexpr int kErrFileNotFound = 53;
constexpr int kErrAtMainConfig = 1;  // error location: opening the main configuration

struct RunTimeError {
  int number;    // 53: a file to be read does not exist
  int location;  // where it arose; 1 is the opening of the main configuration
};

// Shows the error on a cleared screen (and on standard error), beeps and
// ends the program with exit status 1 (throws pf::ProgramExit).
[[noreturn]] void error_handler(Workspace& ws, const RunTimeError& e);

}  // namespace zef

namespace zef {

// Writes the score in memory as a score file to the rescue file (DATAPATH +
// ZEFRESCU.MDC, or TEMPPATH when DATAPATH cannot be written) so that an end
// forced by an error, a closed window or a signal loses no work. Returns
// the name written, or "" when nothing could be written.
std::string rescue_score(Workspace& ws);

}  // namespace zef

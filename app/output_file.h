#pragma once
// Writing what a run leaves behind (the report, a recorded script) to the path the player named.
// A regular file, or one that does not exist yet, is written whole or not at all: the text goes to
// a file beside it that then takes its name. Anything else the path names (a device such as
// /dev/null, a FIFO, a terminal) is written through, never replaced. A symbolic link is followed
// to what it names: the link stays a link.

#include <string>

namespace app {

/// Checks before a long run that `path` can be written as `write_output` would; a file that did
/// not exist is not left behind. Empty when it can, else why not ("it is a directory", ...).
std::string check_output_target(const std::string& path);

/// Writes `text` to `path` (see the top of this file). False, with `why` saying what failed
/// (a full disk, a closed pipe, ...), when the text did not all reach it.
bool write_output(const std::string& path, const std::string& text, std::string& why);

/// Writes `text` to standard output and flushes it. False, with `why`, when it did not all go
/// out (a full device, a closed pipe).
bool write_stdout(const std::string& text, std::string& why);

}  // namespace app

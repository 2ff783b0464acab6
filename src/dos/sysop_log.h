// The sysop's log: one line for each stop, and for each end of a call that
// the sysop must know about, written where the caller never reads it.
//
//  - QUARLO_LOG=FILE: appended to FILE, one line each, with the local time
//    and the node's drop file in front ("2027-01-01 17:40:02
//    /srv/bbs/node1/DORINFO1.DEF quarlo: ..."). Each line goes out in one
//    write to a file opened for appending, so the doors of several nodes
//    sharing one log never mix their lines.
//  - otherwise standard error, as written, unless standard error is the
//    caller's line itself (inetd hands the door its socket as all three
//    handles; a board may give it the caller's pty): then syslog, so that
//    the line, host paths and all, never reaches the caller. The same when
//    the log file cannot be opened.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// Writes one line (no line end) to the sysop's log.
void LogForSysop(std::string_view line);

// Names the drop file of the door's node for every line this process and
// the programs it starts log (an absolute host path); the programs learn it
// from the environment.
void NameLogNode(const std::string& drop_file_host_path);

// The file the log lines go to, empty when they go to standard error.
std::string SysopLogFile();

}  // namespace dos

// The door's lines for the sysop's log (dos/sysop_log.h says where they
// go): "quarlo: " and what happened, for the stops and ends of a call that
// no run-time error report covers. Fixed storage: the door allocates
// nothing once it runs.
#pragma once

// Formats one line as printf does and hands it to the platform's log.
void TellSysop(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The host path of a DOS path, for such a line; the DOS path itself when it
// names none. The result lives in `out`.
const char* HostPathForSysop(const char* dos_path, char* out, int capacity);

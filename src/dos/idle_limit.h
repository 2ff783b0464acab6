// The idle limit: a caller who sends no key for QUARLO_IDLE_MINUTES
// (default 10; 0 turns it off; a fraction such as 0.5 is allowed) at any
// question or pause of the door or of a program it started counts as gone,
// so that a connection that died silently does not hold a node for ever.
// The door then ends as after a hang-up: its program ended, no question
// asked again, exit code 0, as Q ends it.
#pragma once

#include <string>

namespace dos {

// How long a wait for the caller's next key may last, in milliseconds; -1
// for no limit.
int IdleLimitMilliseconds();
// "for 10 minutes (QUARLO_IDLE_MINUTES)", for the sysop's log.
std::string IdleLimitText();

// A clock for measuring such waits: milliseconds that only go forward.
long MonotonicMilliseconds();

// Names this process as the door (QUARLO_DOOR_PID) for the programs it
// starts, so that a program whose caller went idle ends the door.
void NameTheDoor();

// The caller sent nothing for the idle limit: a hang-up for the door (the
// door named in the environment, or this process when none is).
void EndIdleCaller();

}  // namespace dos

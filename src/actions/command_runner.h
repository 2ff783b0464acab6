// Every listing, extraction, conversion, copy and deletion is done by an
// outside program that the door starts through the command interpreter and
// waits for. The door never looks at how a command ended.
#pragma once

#include "services/short_string.h"

// A command tail: pieces appended in order, at most 255 characters (a piece
// that would pass that is cut).
using CommandTail = ShortString<255>;

// Has the command interpreter run the tail (cut to 126 characters on the
// way), and waits for it.
void RunTail(const CommandTail& tail);

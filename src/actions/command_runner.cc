/*
 * Hands each finished tail to the interpreter named by CommandInterpreter and waits.
 */
#include "actions/command_runner.h"

#include "door/door_state.h"
#include "services/process.h"

void RunTail(const CommandTail& tail) { RunCommand(CommandInterpreter, tail.view()); }

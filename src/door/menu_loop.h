// The door's entry point and its only control loop: the start-up steps once,
// then the menu cycle until the caller quits or a stop ends the process.
#pragma once

// Never returns: the process ends through StopDoor or ErrorStop.
[[noreturn]] void RunDoor();

// Choice becomes exactly one character, upper-cased (only a to z change).
void UpcaseChoice();

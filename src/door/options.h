// The command line says which board started the door: "/q" or "/Q" for
// QuickBBS, "/r" or "/R" for RBBS-PC. With no parameters at all the door
// writes a usage text and goes on in plain-text mode.
#pragma once

void ParseOptions();

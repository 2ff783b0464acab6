// The names DOS gives its devices. DOS takes such a name, with any
// extension (NUL.TXT, CON.DOC), for the device: a member extracted under
// it on DOS would be written to the screen, the printer or a serial line,
// or lost, never to a file. Freestanding, so that the self-extractor's
// DOS stub shares it.
#pragma once

namespace archive {

inline constexpr const char* kDosDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                              "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

}  // namespace archive

// Menu choices V and D: the found ZIP's directory, and for D the members
// the caller names, typed between two frame lines so that the caller can
// capture them.
#pragma once

void ShowArchive();

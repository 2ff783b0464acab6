// Asks the caller which ZIP to work on, by its name without extension, and
// keeps the name body in ArchiveName: the characters before the first full
// stop, at most 8, letters, digits, hyphens and underscores only, in the
// caller's case.
#pragma once

#include <string_view>

void PromptArchiveName();

// Whether an entry (the first 8 characters typed) is acceptable; on success
// `body` is the part before its first full stop.
bool AcceptArchiveEntry(std::string_view entry, std::string_view* body);

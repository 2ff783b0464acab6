// What the door made. A cleanup line stays only for a file a conversion
// made, and an existing file of a conversion's name is the door's own only
// while it is still the file the door made: the door records the size and
// the time of each file it made (dos/made_record.h) beside KILLARCS.BAT.
#pragma once

#include <string_view>

#include "dos/platform.h"

using FileStamp = dos::Platform::FileStamp;

// The size and time of ArchiveBase + extension now (not there: !exists).
FileStamp StampTarget(std::string_view extension);

// Whether the work made the target: it is there, and is not the file that
// was there before.
bool MadeTarget(std::string_view extension, const FileStamp& before, FileStamp* now);

// Records the file made, under the cleanup list's lock. A failure to record
// is no reason to stop: the file then counts as not the door's own.
void RecordMadeFile(std::string_view extension, const FileStamp& stamp);

// Makes the record file when it is missing, under the cleanup list's lock
// and before the door writes a line or a record: its first line counts the
// lines KILLARCS.BAT holds from doors that kept no record, so that the
// nightly event still deletes their files. A list that cannot be read
// leaves the record file unmade, to be made at the next line.
void MakeMadeRecordIfMissing();

// Whether the target is still the file the door recorded when it made it.
bool IsRecordedAsMade(std::string_view extension);

// Looks for ArchiveName + ".ZIP" in the directories of the file areas, line
// by line in the order of the control file, and takes the first area that
// holds it and that the caller reaches. A dot for every area passed over.
#pragma once

// Sets Found and, when found, AreaPath. Leaves AreaFile open. A missing
// control file ends the door with exit code 1.
void SearchAreas();

// The not-found screen and its "Press [ENTER] " pause.
void ShowNotFound();

// Menu choice F for QuickBBS: the file areas open to the caller, numbered
// by their line in the control file; the caller picks one, and the command
// interpreter types its FILES.BBS, paused by MORE or continuously.
#pragma once

void ListFileArea();

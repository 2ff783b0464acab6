// The main menu in its three display modes: plain text (0), a box drawn
// with code page 437 line characters (1), and an ANSI colour box (2). Each
// ends with the prompt " Choice: ", after which the caller types.
#pragma once

void ShowPlainMenu();
void ShowBoxMenu();
void ShowAnsiMenu();

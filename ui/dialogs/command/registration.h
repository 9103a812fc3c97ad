#pragma once
// Registers the option box classes of this folder with the box table, so
// that their commands open with their boxes. Called once at start-up (and
// by tests); calling it again changes nothing.
void RegisterCommandOptionDialogs();

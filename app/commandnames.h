#pragma once
// Names and numbers of commands and their parameters, both ways. The
// program holds no table of names: they live in the command INI file
// HV97CMD.INI beside the program and the further command INI files it
// lists. These functions are the one place that translates; every file is
// read once into an index and looked up from memory afterwards.

#include <cstddef>
#include <cstdint>

// Reads `key` of `section`: HV97CMD.INI first, then the files its section
// "Command INI Files" lists ("File1", "File2", ... up to the first missing
// one); the first non-empty value wins, else `defaultText`. Writes at most
// outSize - 1 characters and a NUL into `out`; returns the length written.
std::size_t LookupCommandIni(const char* section, const char* key, const char* defaultText, char* out,
                             std::size_t outSize);

// The name of a command into `name` (room for 51 characters with the NUL).
// Mode 1: the command's name; mode 0: its macro name, else its name; mode 2:
// its macro name only. Nonzero when a name was found.
int CommandNameFromId(std::uint16_t commandId, char* name, int mode);

// The macro name of a parameter into `name` (room for 51); nonzero when it
// has one.
int ParameterNameFromId(std::uint16_t parameterId, char* name);

// The command id of a name, 0 when unknown. Unless `noFolding`, the class
// library's standard ids and second ids of commands come back as the ids
// the program runs.
std::uint16_t CommandIdFromName(const char* name, int noFolding);

// The parameter id of a name, 0 when unknown.
std::uint16_t ParameterIdFromName(const char* name);

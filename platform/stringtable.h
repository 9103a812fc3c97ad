#pragma once
// The program's string table: texts by number, compiled in from the data
// files under resources/strings/.

#include <string>
#include <string_view>

namespace platform {

// The text of string `id`; false (and `out` cleared) when the table has none.
bool LoadResString(unsigned id, std::string& out);
// The text of string `id`, or `fallback` when the table has none.
std::string ResString(unsigned id, std::string_view fallback = {});
// True when the table holds string `id`.
bool HasResString(unsigned id);

// Problems found while reading the table data (duplicate ids, bad lines);
// empty when the data is sound. Tests assert on it.
std::string StringTableProblems();

}  // namespace platform

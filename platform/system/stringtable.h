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
// The text of string `id` (or `fallback`) with its first "%s" replaced by
// `value`, which goes in as data and is not read for further "%s".
std::string ResStringWith(unsigned id, std::string_view fallback, std::string_view value);
// True when the table holds string `id`.
bool HasResString(unsigned id);

// Problems found while reading the table data (duplicate ids, bad lines);
// empty when the data is sound. Tests assert on it.
std::string StringTableProblems();

}  // namespace platform

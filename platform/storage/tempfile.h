#pragma once
// Temporary files of the user's own: kept in a folder only that user can
// enter, each made new with a name no other file has.

#include <string>
#include <string_view>

namespace platform {

// The user's own temporary folder (the session's runtime folder when the
// system gives one, else a folder of the user's under the system's
// temporary folder, made with access for the user alone). Empty when none
// can be had: a folder that exists but is not the user's own, or not a
// plain folder, is not used.
std::string UserTemporaryFolder();

// Makes a new empty file in UserTemporaryFolder() named `stem`, a unique
// part and `extension` (".HVV"), readable and writable by the user alone.
// Returns its path, empty when none could be made. The file stays until the
// caller deletes it.
std::string CreateUserTemporaryFile(std::string_view stem, std::string_view extension);

// Makes a new empty folder in UserTemporaryFolder() named `stem` and a
// unique part, that only the user may enter. Returns its path, empty when
// none could be made. The folder stays until the caller removes it.
std::string CreateUserTemporaryFolder(std::string_view stem);

}  // namespace platform

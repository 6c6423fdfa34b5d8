#pragma once

#include <filesystem>

namespace crease {

// The data folder holds the player's progress and the device id: only its owner may read it.
// Makes the folder if missing and sets it to 0700 and every file in it to 0600, whatever the umask
// and whatever an older version left; from then on the process's umask is 077, so that what the
// game makes there later (the store's file and the files SQLite keeps beside it, the service
// lines, a rebuilt store) is private too. False, after an error line, when the folder cannot be
// made or its mode cannot be set.
bool MakeDataFolderPrivate(const std::filesystem::path& folder);

} // namespace crease

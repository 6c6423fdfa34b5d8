/*
 * Creates the data folder if needed and limits it, and the regular files directly inside it, to
 * their owner; false means the folder itself could not be set up.
 */
#include "platform/DataFolder.h"

#include "core/Log.h"

#include <system_error>

#include <sys/stat.h>

namespace crease {

bool MakeDataFolderPrivate(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    ::umask(077);
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error)
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) {
        Log::Error("data folder \"" + folder.string() + "\": cannot make it private to its owner (" + error.message() + ")");
        return false;
    }
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code ignored;
        // Links are left out because setting permissions follows a link and would change its
        // target, perhaps outside the folder.
        if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored))
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ignored);
    }
    return true;
}

} // namespace crease

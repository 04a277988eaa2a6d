// Qt wants a private runtime folder (XDG_RUNTIME_DIR) and warns on every
// start when there is none, as in root shells and on CI machines.
#pragma once

#include <string>

namespace brambling {

// This user's runtime folder in the temporary folder ($TMPDIR, else /tmp):
// brambling-runtime-UID.
std::string UserRuntimeFolderPath();

// When XDG_RUNTIME_DIR does not name a folder of this user that only this
// user can enter, points it at UserRuntimeFolderPath(), made (mode 0700) by
// the first process that needs it and kept for every one after: no process
// leaves a folder of its own behind, however it ends. When that name is
// taken by anything else (another user's folder, a link, a file, a folder
// others may enter), a private folder of this process is made beside it
// instead and removed when this process exits (never by a forked child).
// Call before the Qt application object is made.
void EnsureRuntimeFolder();

}  // namespace brambling

// Qt wants a private runtime folder (XDG_RUNTIME_DIR) and warns on every
// start when there is none, as in root shells and on CI machines.
#pragma once

namespace brambling {

// When XDG_RUNTIME_DIR does not name a folder of this user that only this
// user can enter, makes a private one (mode 0700) in the temporary folder,
// points XDG_RUNTIME_DIR at it, and removes it when the process exits. Call
// before the Qt application object is made.
void EnsureRuntimeFolder();

}  // namespace brambling

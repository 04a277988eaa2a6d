// What the build would stop on, tried before it deletes or writes
// anything: every picture it will load (the pages' backgrounds and the
// main-feature pictures of the list file), with the message the build
// would show. Label pictures are not among them: one that cannot be read
// is left out of its page, the build goes on.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "disc/build_messages.h"
#include "model/project.h"
#include "picture/picture_input.h"

namespace brambling {

// The first page background that cannot be read, in page order, as the
// menu stage reports it. backgroundCode(page): the picture loader's code
// for the page's background, asked only of pages that show a picture.
std::optional<BuildMessage> FirstUnreadableBackground(const Project& project,
                                                      const std::function<int(int page)>& backgroundCode);

// The first main-feature picture of the list file that cannot be read, as
// the main-feature stage reports it; nothing when the main feature is a
// plain colour or the list file cannot be opened (the stage reports that
// itself).
std::optional<BuildMessage> FirstUnreadableMainFeaturePicture(const Project& project, const std::string& listFileHost,
                                                              PictureLoader& loader);

}  // namespace brambling

// Where a game's own save files live: beside each other in the save
// directory, named after the content file, so saves made elsewhere under the
// same names (game.srm, game.rtc) can be brought along.
#pragma once

#include <string>
#include <string_view>

// `saveDir`, a separator, the content's file name without its last extension,
// then `extension` (with its dot, e.g. ".srm"). Both '/' and '\' end a
// directory in the content path, whatever the system, so Windows paths give
// the same names everywhere; a leading dot does not start an extension
// (".game" stays whole). The separator added is '\' when saveDir uses only
// backslashes, else '/', and none when saveDir already ends with one.
// Empty when saveDir is empty or the content path names no file (empty, or
// ending with a separator): then there is nowhere to keep saves.
std::string savePath(std::string_view saveDir, std::string_view contentPath,
                     std::string_view extension);

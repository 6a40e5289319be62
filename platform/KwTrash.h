#pragma once
// The user's freedesktop trash, which stands in for the recycle bin: a file or folder moved
// into "<trash>/files" beside a ".trashinfo" record in "<trash>/info" that tells the
// desktop's file manager where it came from and when it was deleted.
#include <string>

// The trash folder: "$XDG_DATA_HOME/Trash" when that variable holds an absolute path, else
// "$HOME/.local/share/Trash"; empty when neither gives an absolute path.
std::string KwTrashFolder();

// Moves the entry at an absolute path (a link is moved as itself) into the trash under its
// own name, or "<name>.N" when that name is taken, with its restore record. False when the
// entry is missing or cannot be moved; the record never stays behind without its entry.
bool KwTrashMove(const std::string& path);

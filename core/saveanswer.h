#pragma once
// The answers of the one save path: a window's store step asks its rules to store a change
// on the server and answers what happened; the edit bar (widgets/mypicbtns) commits the
// local copy only on Stored.

// What a window's store step says of a Save.
enum class SaveAnswer {
    Stored,  // the server holds the change
    Invalid, // a check of what was typed failed before anything was sent
    Refused, // the server answered that it does not store the change
    Failed,  // the statement failed (the error handler has spoken)
};
// What a refused or failed Save does to the local copy.
enum class OnRefusal { Revert, KeepEditing };

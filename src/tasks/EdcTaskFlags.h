#pragma once

// Process-wide flags of the task set's requests, shared by its source files.
namespace edctask {
// A saved-list lock request or a PDF upload waits: the error slot stays
// silent and an "already locked" refusal goes to the lock-owner text.
inline bool popup_mesg = false;
// The edit checks are being reloaded: errors are titled for the reload.
inline bool is_loading_ec = false;
// A saved list was saved since the last load request: a saved-list reply is
// not loaded into its list.
inline bool do_save_task = false;
} // namespace edctask

#pragma once

// Puts the modal progress dialog and the shared message dialog behind the
// plate record lists' prompts. The program calls it once at start.
void installListDialogs();

#pragma once

// Puts the shared question dialog behind the connection's two windows: the
// wait dialog of every wait loop and the certificate question. The program
// calls it once at start, before the first connection.
void installNetDialogs();

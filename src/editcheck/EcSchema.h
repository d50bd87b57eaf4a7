#pragma once

// The edit-check symbol table of an open study: every plate's fields, the
// standard fields every record carries, the reason and query record fields
// and the module names, entered so that they survive recompiles.

class Study;

// Rebuilds the whole table from the study; always 1.
int buildECschema(Study *study);

#pragma once

// What the client frees goes back to the system, so that the resident size
// a system monitor shows follows what the client holds: a plate of 200,000
// rows left for another, or the text of its reply once its rows are made.

// Sets the C library's heap up for that, once, at the start: blocks of a
// megabyte or more (a reply's text, a list's index) are mapped on their own
// and unmapped when freed, the free top of every heap is given back once
// it passes a megabyte, and small blocks freed join the free memory around
// them. The library's own rule raises its limits after the first large
// block is freed and keeps small freed blocks apart, after which what a
// large list or reply freed stays resident for good.
void setUpHeapForLargeLists();

// Gives the free memory the heap still holds between blocks in use back to
// the system: after a large list is dropped or read. A walk of the heap
// (milliseconds): for large frees only.
void releaseFreedMemory();

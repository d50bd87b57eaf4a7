#pragma once

class QEvent;

// The record dialogs' free-text editors refuse a typed "|" with a beep:
// the reason and details they keep travel in "|" lines.
namespace PipeKeyFilter {

// True (after the beep) when the event is a key press of "|".
bool refuse(QEvent *event);

} // namespace PipeKeyFilter

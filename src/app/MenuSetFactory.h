#pragma once

class QMenuBar;
class ViewMenuSet;

// Makes the menu set of a view that EdcMenu does not build itself (every
// view but Data and Faxes), by view index.
ViewMenuSet *createViewMenuSet(int viewIndex, QMenuBar *bar);

#include "app/MenuSetFactory.h"

#include "app/ViewMenuSet.h"

namespace {

// A set with only the View and Help menus, for a view whose own set is not
// made yet.
class PlainMenuSet : public ViewMenuSet
{
public:
    explicit PlainMenuSet(QMenuBar *bar)
        : ViewMenuSet(bar)
    {
        if (bar) {
            buildViewMenu();
            buildHelpMenu(false, false);
        }
    }
};

} // namespace

ViewMenuSet *createViewMenuSet(int, QMenuBar *bar)
{
    return new PlainMenuSet(bar);
}

#pragma once

class QueryMenu;

// The Data page as the Queries and Reasons pages reach it: their site opened
// and closed with its record tree, the way back to the list a field was
// opened from, the page's queries and reasons announced to the lists, and
// the problem code chosen in its query pane. The Data page (DataForm) sits a
// floor above these pages and fills this in; each page holds it as its
// dataWin, which the main window sets, and reads it through dataPage().
class QcDataPage
{
public:
    virtual ~QcDataPage() = default;

    // The Queries page's menus, for the Data page's query pane.
    virtual void setQueryMenuPtr(QueryMenu *menu) = 0;
    // Closes the record tree's open site, or the given one; false when the
    // site stays open (the step away from its page did not go through).
    virtual bool closeSite() = 0;
    virtual bool closeSite(int site) = 0;
    virtual bool openSite(int site) = 0;
    virtual void showReturnToQueryView(bool on) = 0;
    virtual void showReturnToRsnView(bool on) = 0;
    virtual void populateQuery() = 0;
    virtual void populateReason() = 0;
    virtual int getCurrentProbCode() const = 0;
};

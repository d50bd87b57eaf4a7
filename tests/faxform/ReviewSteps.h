#pragma once

// The page review of a fax form taken as a user takes it. Header only.

#include "OstTest.h"

#include "fax/FaxForm.h"
#include "fax/review/ReviewForm.h"
#include "model/Study.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QTreeWidgetItem>

#include <functional>

// Runs the review of the form's open page as the user does, `step` acting
// in the dialog while it is up; the dialog goes when the step leaves it.
inline void reviewPage(FaxForm &form, const std::function<void(ReviewForm *)> &step)
{
    ReviewForm *d = form.reviewForm;
    // Polled, not waited for: the dialog shows only after its table is
    // filled, and the first row's image comes before another can be chosen.
    auto *poll = new QTimer(d);
    QElapsedTimer since;
    since.start();
    QObject::connect(poll, &QTimer::timeout, d, [d, step, poll, since] {
        QString format;
        const bool ready
            = d->isVisible() && d->currentRow() && d->study->getMediaData(d->currentRow()->text(1), format);
        if (!ready && since.elapsed() < OST_WAIT_MS)
            return;
        poll->deleteLater();
        poll->stop();
        if (ready)
            step(d);
        if (d->isVisible())
            d->slotCancel();
    });
    poll->start(10);
    form.slotPageReview();
}

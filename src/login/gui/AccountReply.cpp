/*
 * Colours and fills a dialog's message line and picks out the server event that answers its
 * request.
 */
#include "login/gui/AccountReply.h"

#include "net/DBEvent.h"

#include <QCoreApplication>
#include <QLabel>

namespace AccountReply {

void showError(QLabel *line, const QString &text)
{
    QPalette p = line->palette();
    // All three groups are set, so the text stays red when the window is inactive or the line
    // disabled.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        p.setColor(group, QPalette::WindowText, Qt::red);
    line->setPalette(p);
    line->setText(text);
}

void showWaiting(QLabel *line, const QWidget *dialog)
{
    // Takes back the red that an earlier showError left.
    line->setPalette(dialog->palette());
    line->setText(QCoreApplication::translate("AccountReply", "Please wait..."));
}

std::optional<int> answer(const DBEvent *ev, QLatin1String replyType, QLabel *line)
{
    // A failure without content type cannot be matched by type, so it counts as the answer
    // whatever replyType is.
    const bool failed = ev->contentType.isEmpty() && ev->status != 200;
    if (!failed && ev->contentType != replyType)
        return std::nullopt;
    if (ev->status != 200)
        showError(line, QCoreApplication::translate("AccountReply", "Error: %1").arg(ev->message));
    return ev->status;
}

} // namespace AccountReply

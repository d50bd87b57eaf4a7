#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>

class DBEvent;
class QLabel;
class QWidget;

// What the dialogs that send an account request (a new password, a mailed
// temporary one) do alike with their message line and the server's answer.
namespace AccountReply {

// The text in red on the message line.
void showError(QLabel *line, const QString &text);
// "Please wait..." in the dialog's own colours while the request is out.
void showWaiting(QLabel *line, const QWidget *dialog);
// The status of the server's answer of the given content type, or of a
// failed request that carries no content; nothing for any other event. A
// refusal shows "Error: " and the server's message on the line.
std::optional<int> answer(const DBEvent *ev, QLatin1String replyType, QLabel *line);

} // namespace AccountReply

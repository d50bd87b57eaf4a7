// The dialog that picks one of a keyword's pages.

#include "OstTest.h"

#include "help/gui/TopicChooser.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Runs getLink and acts on the dialog once it is shown.
QString chooseWith(const QStringList &titles, const QStringList &links, const std::function<void(TopicChooser *)> &act)
{
    // The zero timer is queued before getLink because that call returns only once a choice is
    // made; the lambda then runs from the event loop that getLink spins while the dialog is open.
    // It holds its own copy of act.
    QTimer::singleShot(0, [act] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dlg = qobject_cast<TopicChooser *>(w); dlg && dlg->isVisible()) {
                // Acting normally closes the dialog, so the loop returns at once and doesn't go on
                // through the widget list.
                act(dlg);
                return;
            }
    });
    return TopicChooser::getLink(nullptr, titles, links, QStringLiteral("a<b>"));
}

} // namespace

class TopicChooserTest : public QObject
{
    Q_OBJECT
    const QStringList titles { QStringLiteral("Signing in"), QStringLiteral("Servers"), QStringLiteral("Signing in") };
    // Parallel to titles by index. Rows 0 and 2 share a title but not a link, so a result shows
    // which of the two was taken.
    const QStringList links { QStringLiteral("file:/h/login.html"), QStringLiteral("file:/h/servers.html"),
        QStringLiteral("file:/h/login.html#again") };

private slots:
    void formAndLabel()
    {
        // The dialog is built but never shown, so these checks cover the state the constructor
        // leaves.
        TopicChooser dlg(nullptr, titles, links, QStringLiteral("a<b>"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Choose Topic"));
        const auto *label = dlg.findChild<QLabel *>(QStringLiteral("label"));
        // The keyword's angle brackets must arrive escaped; otherwise the label would take "<b>"
        // as markup of its own.
        QCOMPARE(label->text(), QStringLiteral("Choose a topic for <b>a&lt;b&gt;</b>"));
        const auto *list = dlg.findChild<QListWidget *>(QStringLiteral("listbox"));
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(dlg.link(), links.at(0));
        QVERIFY(dlg.findChild<QPushButton *>(QStringLiteral("buttonDisplay"))->isDefault());

        // With no rows there is nothing to select, and link() must still give an empty string.
        TopicChooser empty(nullptr, {}, {}, QStringLiteral("k"));
        QVERIFY(empty.link().isEmpty());
    }

    void choices_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("link");
        // Row -1 leaves the list alone, so the result rests on the preselected row 0.
        QTest::newRow("display, first row untouched") << -1 << "display"
                                                      << "file:/h/login.html";
        QTest::newRow("display second row") << 1 << "display"
                                            << "file:/h/servers.html";
        QTest::newRow("enter on a row") << 1 << "enter"
                                        << "file:/h/servers.html";
        QTest::newRow("double click on a row") << 1 << "doubleclick"
                                               << "file:/h/servers.html";
        // Row 2 is selected, yet the expected link is that of row 0, without "#again": the title
        // decides, not the row.
        QTest::newRow("equal titles give the first") << 2 << "display"
                                                     << "file:/h/login.html";
        // Row 1 is selected first here and for escape, so an empty result comes from the dismissal
        // and not from a missing selection.
        QTest::newRow("close") << 1 << "close"
                               << "";
        QTest::newRow("escape") << 1 << "escape"
                                << "";
    }
    void choices()
    {
        QFETCH(int, row);
        QFETCH(QString, how);
        QFETCH(QString, link);
        const QString got = chooseWith(titles, links, [row, how](TopicChooser *dlg) {
            auto *list = dlg->findChild<QListWidget *>(QStringLiteral("listbox"));
            if (row >= 0)
                list->setCurrentRow(row);
            // "doubleclick" has no branch of its own: it falls to the last else, which emits
            // itemActivated directly instead of simulating the mouse. A misspelt word in the table
            // would land there too.
            if (how == QLatin1String("display"))
                dlg->findChild<QPushButton *>(QStringLiteral("buttonDisplay"))->click();
            else if (how == QLatin1String("close"))
                dlg->findChild<QPushButton *>(QStringLiteral("buttonCancel"))->click();
            else if (how == QLatin1String("enter"))
                QTest::keyClick(list, Qt::Key_Return);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(dlg, Qt::Key_Escape);
            else
                emit list->itemActivated(list->currentItem());
        });
        QCOMPARE(got, link);
    }
};

OST_TEST(TopicChooserTest)
#include "tst_topicchooser.moc"

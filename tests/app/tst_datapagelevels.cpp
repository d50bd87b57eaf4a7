// The levels and stamps the Data page saves with, through the real main
// window against the stand-in server: signed in through the login window,
// study 254 opened by the main window's own steps, pages opened from the
// record tree, and what each save wrote read back from the server.

#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "login/gui/InputForm.h"
#include "media/gui/MediaForm.h"
#include "tasks/gui/AllSelect.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Change Mode & Level with the mode and level chosen in its dialog and OK.
void chooseModeLevel(DataMenu *menu, int mode, int level)
{
    whenModal<AllSelect>([mode, level](AllSelect *dialog) {
        dialog->getModeBox()->setCurrentIndex(mode);
        for (int i = 0; i < dialog->levelBox->count(); ++i)
            if (dialog->levelBox->itemText(i).section(QLatin1Char(' '), 0, 0).toInt() == level)
                dialog->levelBox->setCurrentIndex(i);
        dialog->okBtn->click();
    });
    menu->selectMenu()->row(EDC_DataSelectModeLevel)->trigger();
}

// Answers the password prompt with the monitor's password.
void answerPassword()
{
    whenModal<InputForm>([](InputForm *prompt) {
        if (prompt->nameVal->isVisible())
            prompt->nameVal->setText(QStringLiteral("monitor"));
        prompt->inputVal->setText(QStringLiteral("Monitor254!"));
        prompt->okBtn->click();
    });
}

} // namespace

// The level the page saves at after a change of mode and level that keeps
// the page's changes reaches what saves for the page besides the page
// itself: a document attached then goes in at the new level.
class PageSaveLevelTest : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    ost::VxServerProcess server;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(startMainWindowServer(home, server, &error), qPrintable(error));
    }

    void cleanup()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void anAttachmentAfterAModeChangeTakesTheNewLevel()
    {
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(showView(*w, 2));
        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        chooseModeLevel(menu, EDC_WORK_VALIDATE, 2);

        // Patient 1001's vital signs, incomplete at level 1: a value typed
        // over, then the level raised to 3 with the change kept.
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        FieldWidget *date = fieldOf(form, QStringLiteral("VisitDate"));
        QVERIFY(date && date->line_widget);
        date->line_widget->setFocus();
        date->line_widget->selectAll();
        QTest::keyClicks(date->line_widget, QStringLiteral("06/11/2026"));
        QVERIFY(form->recordTree()->isValueChanged());
        chooseModeLevel(menu, EDC_WORK_VALIDATE, 3);
        QVERIFY(form->recordTree()->isValueChanged());
        QCOMPARE(date->line_widget->text(), QStringLiteral("06/11/2026"));

        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString file = home.filePath(QStringLiteral("scan.png"));
        QVERIFY(image.save(file, "PNG"));
        FileDialogSeam::setNextAnswer({ file });
        bool pressed = false;
        whenModal<MediaForm>([&pressed](MediaForm *dialog) {
            answerPassword();
            dialog->slotAttach();
            pressed = true;
        });
        menu->slotPageAttach();
        QVERIFY(pressed);
        const QByteArray stored = server.storedPage("id=1001&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|2|3|"), stored.constData());
    }
};
OST_TEST(PageSaveLevelTest)

#include "tst_datapagelevels.moc"

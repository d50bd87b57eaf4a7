/*
 * Collects what is needed to read a delimited data file and, on OK, loads it into the ImpData it
 * was given. Settings come from the user or from a field map: applyMapFile() copies the map's
 * values into the controls, and slotOK() writes the controls back to the map before loading. A
 * short sample of the file is shown as soon as its name is settled, with previewShown guarding
 * against reading it twice. After a limited load dataFile and dataStream stay open at the point
 * reached until loadRest() or clearPreview() ends the preview. setImpData() has to come before
 * exec(), or OK closes the dialog without loading.
 */
#include "import/gui/ImpFile.h"

#include "import/core/ImpData.h"
#include "import/core/ImpMap.h"
#include "import/gui/ImpDialogs.h"
#include "util/DateFunctions.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QStringConverter>

// Holds the untranslated text; the macro only marks it for translation in the context that tr()
// uses here, so it goes through tr() wherever it is shown.
const char *const ImpFile::VX_DATE_FMT_SETUP = QT_TRANSLATE_NOOP("ImpFile", "per study setup");

ImpFile::ImpFile(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);

    // All three colour groups are set, so that the message stays red when the window is inactive
    // or disabled.
    QPalette red = msgLbl->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        red.setColor(group, QPalette::WindowText, Qt::red);
    msgLbl->setPalette(red);

    QPalette window = mapVal->palette();
    window.setColor(QPalette::Base, palette().color(QPalette::Window));
    mapVal->setPalette(window);

    dateFmtVal->addItems(
        { tr(VX_DATE_FMT_SETUP), QStringLiteral("dd/mm/yy"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/mmm/yy"),
            QStringLiteral("dd/mmm/yyyy"), QStringLiteral("mm/dd/yy"), QStringLiteral("mm/dd/yyyy"),
            QStringLiteral("mmm/dd/yy"), QStringLiteral("mmm/dd/yyyy"), QStringLiteral("yy/mm/dd"),
            QStringLiteral("yyyy/mm/dd"), QStringLiteral("yy/mmm/dd"), QStringLiteral("yyyy/mmm/dd") });

    mapMenu = new QMenu(this);
    chooseMapAction = mapMenu->addAction(tr("Select Field Mapping File..."));
    mapMenu->addSeparator();
    clearMapAction = mapMenu->addAction(tr("Clear Field Mapping File"));
    mapBtn->setMenu(mapMenu);

    connect(mapBtn, &QToolButton::clicked, mapBtn, &QToolButton::showMenu);
    connect(chooseMapAction, &QAction::triggered, this, &ImpFile::slotChooseMapFile);
    connect(clearMapAction, &QAction::triggered, this, &ImpFile::slotClearMapFile);
    connect(okBtn, &QPushButton::clicked, this, &ImpFile::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &ImpFile::slotCancel);
    connect(fileBtn, &QToolButton::clicked, this, &ImpFile::slotChooseFile);
    connect(fileVal, &QLineEdit::textChanged, this, &ImpFile::slotFileChanged);
    connect(prvwCk, &QCheckBox::stateChanged, this, &ImpFile::slotPreview);
    connect(dateFmtCk, &QCheckBox::toggled, this, &ImpFile::slotEnableDate);
    connect(dateFmtVal, &QComboBox::editTextChanged, msgLbl, &QLabel::clear);
    connect(dateFmtVal, &QComboBox::currentIndexChanged, msgLbl, &QLabel::clear);
    fileVal->installEventFilter(this);
}

ImpFile::~ImpFile()
{
    // dataFile is declared before dataStream and so outlives it: members are destroyed in reverse
    // order, and the stream must not be left pointing to a file that is gone.
    if (dataFile.isOpen())
        dataFile.close();
}

void ImpFile::setImpData(ImpData *data)
{
    impData = data;
}

void ImpFile::setImpMap(ImpMap *map)
{
    impMap = map;
}

int ImpFile::plateNumberOf(const QString &choice)
{
    // "012 - Visit" gives "012" and so 12. An empty choice, or one that does not start with a
    // number, gives 0, because toInt() returns 0 on failure.
    return choice.section(QLatin1Char('-'), 0, 0).trimmed().toInt();
}

void ImpFile::setPlateList(const QStringList &plates)
{
    pltBox->clear();
    if (plates.isEmpty())
        return;
    pltBox->addItems(plates);
    pltBox->setCurrentIndex(0);
}

QString ImpFile::getDataFile() const
{
    return fileVal->text().trimmed();
}

QString ImpFile::getDelimiter() const
{
    if (tabCk->isChecked())
        return QStringLiteral("\t");
    return pipeCk->isChecked() ? QStringLiteral("|") : QStringLiteral(",");
}

QString ImpFile::getDateFormat() const
{
    // An empty result stands for the formats of the study setup. It is returned when the box is
    // off, when nothing is entered, and when the first list entry is chosen, in its translated or
    // its untranslated wording and in any letter case.
    if (!dateFmtCk->isChecked())
        return QString();
    const QString fmt = dateFmtVal->currentText().trimmed();
    if (fmt.isEmpty() || fmt.compare(tr(VX_DATE_FMT_SETUP), Qt::CaseInsensitive) == 0
        || fmt.compare(QLatin1String(VX_DATE_FMT_SETUP), Qt::CaseInsensitive) == 0)
        return QString();
    return fmt;
}

QString ImpFile::getPlate() const
{
    return pltBox->count() > 0 ? pltBox->currentText() : QString();
}

bool ImpFile::isHeaderRow() const
{
    return fldCk->isChecked();
}

bool ImpFile::isPreview() const
{
    // Both parts count: previewCount keeps its value when slotPreviewData() closes the file, and
    // the closed file alone then ends the preview.
    return previewCount > 0 && dataFile.isOpen();
}

void ImpFile::loadRest()
{
    // Reads on with the member stream that slotOK() started. QTextStream reads ahead into a
    // buffer, so a new stream on the same file would miss the text already buffered. The preview
    // is ended in either case, so a second call loads nothing.
    if (previewCount > 0 && dataFile.isOpen() && impData)
        impData->loadRest(dataStream);
    clearPreview();
}

void ImpFile::clearPreview()
{
    previewCount = 0;
    if (dataFile.isOpen())
        dataFile.close();
}

void ImpFile::clearSettings()
{
    dateFmtCk->setChecked(false);
    fldCk->setChecked(false);
    pipeCk->setChecked(true);
    mapVal->clear();
    msgLbl->clear();
}

void ImpFile::applyMapFile()
{
    if (!impMap || !impMap->isLoaded)
        return;
    // A separator other than tab or comma selects the pipe, and a header setting other than "yes"
    // counts as no header row.
    if (impMap->mapSep == QLatin1String("\t"))
        tabCk->setChecked(true);
    else if (impMap->mapSep == QLatin1String(","))
        commaCk->setChecked(true);
    else
        pipeCk->setChecked(true);
    fldCk->setChecked(impMap->mapHeader == QLatin1String("yes"));
    if (!impMap->mapFormat.isEmpty()) {
        // The box is checked before the text is set, because its toggled signal runs
        // slotEnableDate(), which empties the format field. In the other order the map's format
        // would be lost.
        dateFmtCk->setChecked(true);
        dateFmtVal->setEditText(impMap->mapFormat);
    } else {
        dateFmtCk->setChecked(false);
    }
    mapVal->setText(impMap->mapFile);
}

int ImpFile::exec()
{
    // The wizard may have read, saved or cleared the map since the last run.
    if (impMap && impMap->mapFile != mapVal->text()) {
        // Runs only when the map's file name differs from the one shown. With equal names the
        // delimiter, header and date choices of the last run stay as the user left them.
        clearSettings();
        applyMapFile();
    }
    previewShown = false;
    slotPreviewData();
    int answer = 0;
    // An answer supplied through ModalSeam becomes the result without the dialog being shown.
    if (ModalSeam::takeNextAnswer(QStringLiteral("ImpFile"), &answer)) {
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}

void ImpFile::slotPreviewData()
{
    const QString name = getDataFile();
    // Enter followed by leaving the field asks for the sample twice; the flag makes the second
    // request do nothing.
    if (previewShown || name.isEmpty())
        return;
    // Looking at the file again ends a pending preview load.
    if (dataFile.isOpen())
        dataFile.close();
    dataFile.setFileName(name);
    if (!dataFile.open(QIODevice::ReadOnly)) {
        msgLbl->setText(tr("Error: unable to open file:<br><b>%1</b>").arg(name.toHtmlEscaped()));
        // OK stays disabled until the file name is edited, when slotFileChanged() enables it for
        // any name that is not blank.
        okBtn->setEnabled(false);
        return;
    }
    QTextStream in(&dataFile);
    in.setEncoding(QStringConverter::Utf8);
    QString text;
    // Shows at most three lines. readLine() drops the line end, so one is added back.
    for (int i = 0; i < 3 && !in.atEnd(); ++i)
        text += in.readLine() + QLatin1Char('\n');
    pvw_data->setPlainText(text);
    previewShown = true;
    dataFile.close();
}

void ImpFile::slotChooseFile()
{
    const QString name
        = getOpenFileName(this, windowTitle(), QString(), tr("Data File (*.dat)\nCSV File (*.csv)\nAll Files (*)"));
    if (name.isEmpty())
        return;
    fileVal->setText(name);
    // Choosing the name already shown emits no textChanged, so slotFileChanged() does not run;
    // resetting the flag here makes the sample be read again.
    previewShown = false;
    slotPreviewData();
}

void ImpFile::slotFileChanged()
{
    okBtn->setEnabled(!getDataFile().isEmpty());
    msgLbl->clear();
    pvw_data->clear();
    previewShown = false;
}

bool ImpFile::eventFilter(QObject *o, QEvent *e)
{
    if (o == fileVal) {
        // Leaving the field or pressing Enter settles the name. The event is only watched and then
        // passed on, so the line edit and the dialog still handle it as usual.
        if (e->type() == QEvent::FocusOut) {
            slotPreviewData();
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                slotPreviewData();
        }
    }
    return QDialog::eventFilter(o, e);
}

void ImpFile::slotPreview()
{
    prvwCnt->setEnabled(prvwCk->isChecked());
}

void ImpFile::slotEnableDate()
{
    msgLbl->clear();
    if (dateFmtCk->isChecked()) {
        dateFmtVal->setEditText(QString());
        dateFmtVal->setEnabled(true);
        dateFmtVal->setFocus();
    } else {
        dateFmtVal->setEnabled(false);
        dateFmtVal->setEditText(tr(VX_DATE_FMT_SETUP));
    }
}

void ImpFile::slotOK()
{
    const QString name = getDataFile();
    const QString delimiter = getDelimiter();
    const QString dateFmt = getDateFormat();
    const bool header = isHeaderRow();
    msgLbl->clear();
    // Reset before the checks, so that a return on an error leaves no preview count from an
    // earlier load.
    previewCount = 0;

    // The longest listed formats, such as dd/mmm/yyyy, have 11 characters and so pass the limit of
    // 12. An empty format skips the check, since it stands for the study setup.
    if (dateFmt.size() > 12 || (!dateFmt.isEmpty() && !isValidDateFormat(dateFmt))) {
        msgLbl->setText(tr("Error: invalid input date format. Only one date format is allowed."));
        dateFmtVal->setFocus();
        return;
    }
    // The map takes over the settings before the file is opened, so it keeps them even if loading
    // then fails and the dialog stays open.
    if (impMap) {
        impMap->mapSep = delimiter;
        impMap->mapHeader = header ? QStringLiteral("yes") : QStringLiteral("no");
        impMap->mapFormat = dateFmt;
        impMap->curPlate = currentPlate();
    }
    if (name.isEmpty() || !impData) {
        accept();
        return;
    }
    if (dataFile.isOpen())
        dataFile.close();
    dataFile.setFileName(name);
    if (!dataFile.open(QIODevice::ReadOnly)) {
        msgLbl->setText(tr("Error: unable to open file:<br><b>%1</b>").arg(name.toHtmlEscaped()));
        return;
    }
    // The header line is counted on top of the rows asked for: a preview of 20 with a header row
    // passes 21, without one 20. A count of 0 means that no preview is pending.
    if (prvwCk->isChecked())
        previewCount = prvwCnt->value() + (header ? 1 : 0);

    dataStream.setDevice(&dataFile);
    impData->setHasHeaderRow(header);
    impData->setDelimiter(delimiter);
    impData->setInputDateFmt(dateFmt);
    const bool moreLeft = impData->load(dataStream, previewCount);
    // With nothing left to read the load was complete, even if a limit was set; the file is closed
    // and isPreview() becomes false.
    if (!moreLeft) {
        previewCount = 0;
        dataFile.close();
    }
    if (impData->numRows() > 0) {
        accept();
        return;
    }
    msgLbl->setText(tr("Error: no records loaded from file:<br><b>%1</b>").arg(name.toHtmlEscaped()));
    // The dialog stays open without any record, so a file still held for a preview is closed as
    // well.
    if (previewCount > 0) {
        previewCount = 0;
        dataFile.close();
    }
}

void ImpFile::slotChooseMapFile()
{
    const QString name = getOpenFileName(this, windowTitle(), QString(), tr("Text File (*.txt)\nAll Files (*)"));
    if (!impMap || name.isEmpty())
        return;
    impMap->clear();
    impMap->curPlate = currentPlate();
    // There are three outcomes: false is a failed read, true with an empty errMsg is a map that
    // fits, and true with a message needs the user's consent.
    if (!impMap->read(name)) {
        ImpDialogs::message(this, windowTitle(), QMessageBox::Critical, impMap->errMsg);
        return;
    }
    if (impMap->errMsg.isEmpty()) {
        applyMapFile();
        return;
    }
    // A map of another plate: applied only when the user wants it; refused,
    // it is cleared so the wizard cannot apply it either.
    if (ImpDialogs::ask(this, windowTitle(), impMap->errMsg, tr("OK to continue reading this map file?"))) {
        // Once accepted, the map counts as one for the chosen plate.
        impMap->mapPlate = impMap->curPlate;
        applyMapFile();
    } else {
        impMap->clear();
    }
}

void ImpFile::slotClearMapFile()
{
    clearSettings();
    if (impMap)
        impMap->clear();
}

void ImpFile::slotCancel()
{
    msgLbl->clear();
    reject();
}

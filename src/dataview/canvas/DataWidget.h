#pragma once

#include "entry/EdcWork.h"
#include "entry/EntryTypes.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QTransform>
#include <QWidget>

class Field;
class FieldWidget;
class QPainter;
struct TrigData;

// The plate canvas: one page of one record, the page's background image
// behind one field widget per field of the plate. The owner picks the kind
// right after construction: a data-entry page, a fax-entry page, a page
// review (a received page image only, scaled, no field widgets) or a batch
// page (field widgets only, no image, used to run edit checks).
//
// The canvas decides which field is current and where the focus goes on
// keys, clicks and edit-check moves; the data-entry controller runs the
// field checks. In double data entry it keeps the fields still to be
// entered a second time.
//
// In every kind but page review one page unit is one canvas pixel: the
// field boxes are handed to the field widgets as they stand.
class DataWidget : public QWidget
{
    Q_OBJECT
public:
    enum CanvasKind { DataEntry = 0, FaxEntry = 1, PageReview = 2, Batch = 3 };

    DataWidget(Study *study, QWidget *parent = nullptr);
    ~DataWidget() override;

    QSize sizeHint() const override { return QSize(884, 1100); }

    // ---- field widgets and record loading ----
    // Shows a plate with a record: makes the field widgets (once per canvas)
    // and loads the record into them.
    void drawPlate(int plateNumber, Record *record, bool viewOnly);
    // Resets the field widgets before the same plate is loaded again. Given
    // the record load is about to show, editors whose text that load
    // replaces whole are not emptied first.
    void initPlate(const QString &visit, bool viewOnly, bool reset, Record *next = nullptr);
    // Loads a record's values into the field widgets; a record of another
    // plate, or one without fields, leaves them untouched.
    void load(Record *record, bool viewOnly, bool pageEntryChecks);
    // The page shown becomes the checks' page again when its window is the
    // checks' window once more: the record the view holds as stored, this
    // canvas, and what loading the page allowed.
    void takeChecksBack(Record *shown);
    void drawFields(bool viewOnly);
    FieldWidget *newFieldWidget(Field *field);
    // After a save: the shown values become the stored ones.
    void updateDbValue();

    FieldWidget *getFieldWidget(Field *field) const;
    // The widget at a position of the list, null outside it.
    FieldWidget *getFieldWidget(int i) const;
    int getFieldIndex(FieldWidget *w) const;
    // The first widget of a record index, null when the page has none.
    FieldWidget *findFieldWidget(int recordIndex) const;
    int fieldCount() const { return int(fieldWidgets.size()); }

    // The rectangles of the plate's hidden and masked fields, which a page
    // image shown to a user without the blinded right covers.
    QList<QRect> *getBlindList() const { return blindList; }
    // Page review only: the list stays the caller's.
    void setBlindList(QList<QRect> *list);
    // The blinded fields' access: their editors are enabled and shown to
    // match.
    void setAccessBlinded(bool access);
    bool hasAccessBlinded() const { return accessBlinded; }
    void setTrigData(TrigData *trig) { trigData = trig; }
    TrigData *getTrigData() const { return trigData; }
    void setFaxKeyMissing(bool missing) { faxKeyMissing = missing; }
    bool isFaxKeyMissing() const { return canvasKind == FaxEntry && faxKeyMissing; }
    // An entry check moved the focus without a direction.
    bool isVXmovetoByPlateEnterEc() const { return ec_p_enter_move_to >= 0; }
    void changeDataEntryFont();

    Study *getStudy() const { return study; }
    Plate *getPlate() const { return plate; }
    Record *getRecord() const { return record; }
    QString getImageName() const { return imageName; }
    QString getLoadChangeNote() const { return loadChangeNote; }

    // ---- painting and the page image ----
    void update_view();
    void paintSoon();
    // The part of the canvas that its page image covers with opaque pixels
    // whenever the canvas paints there, in the canvas's coordinates: what
    // lies beneath it there is never seen. Empty where it cannot be told.
    QRect opaquePageRect() const;
    // Page review: a received page image by name, or a record's image.
    void drawCRF(const QString &name);
    void drawCRF(Record *record);
    // Fax entry: the page's keys changed, so its background may too.
    void updateBackground(int plateNumber, int visit);
    void switchBackground();
    // Page review: multiplies the scale (1.0 resets it); returns the scale.
    double zoom(double factor);
    void doRepaint();
    // Page review: the three marks of a scale measurement.
    void drawPoints(const QPoint &p1, const QPoint &p2, const QPoint &p3);
    void drawPoints(QPainter *painter);
    void clearFieldBkgd(QPainter *painter);
    void drawBlindField(QPainter *painter);
    void drawVisitLabel(QPainter *painter);
    void updateAutoExpandSize(int height);

    // ---- focus, edit-check moves and double data entry ----
    int focusNextField();
    int focusPrevField();
    int focusNextProblemField();
    int focusPrevProblemField();
    bool setCurrentIndex(int position);
    bool setCurrentField(int recordIndex);
    bool ecVXstay(int recordIndex);
    int ecMoveToField(int recordIndex, int direction);
    void faxKeyChangedByEc(FieldWidget *w);
    bool ecSetFieldIllegal(int recordIndex, bool entryProcedure, bool illegal);
    void ecResetFieldIllegal(FieldWidget *w, bool clearMark, bool clearLeaveMark);
    void buildDdeFieldList();
    void removeDdeField(FieldWidget *w);
    void removeDdeField(int position, bool byEditCheck);
    int ddeToProcess() const { return int(ddeFields.size()); }
    QString getDdeInfo() const;

    // A field widget the user may land on: not a blinded field the user may
    // not see, not hidden by an edit check.
    static bool isVisibleField(const FieldWidget *w);

    // ---- members ----
    bool autoExpandPending = true;
    QPointer<Study> study;
    QPointer<Plate> plate;
    QPointer<Record> record;
    int canvasKind = DataEntry;
    bool imagePending = false;
    QString imageName;
    QTimer imageTimer;
    int currentIndex = 0;
    QPointer<QWidget> currentEditor;
    QList<FieldWidget *> fieldWidgets;
    QList<QRect> *blindList = nullptr;
    bool accessBlinded = true;
    bool noFieldChecks = true;
    double zoomScale = 1.0;
    double scrollRatio = 1.0;
    bool hd300State = false;
    int signLevel = 1;
    EDC_Work workMode = EDC_WORK_VIEW;
    QPoint measurePoints[3];
    bool faxKeyMissing = false;
    QList<FieldWidget *> ddeFields;
    bool ddeDoneSignalled = false;
    QString loadChangeNote;
    TrigData *trigData = nullptr;
    // Whether the last load let the page's plate-entry checks run.
    bool entryChecksAllowed = true;

    // Shared by every canvas of the process.
    static bool is_auto_scale;
    static int ec_p_enter_move_to;

public slots:
    void slotMoveFocus(int type);
    void slotImageAvailable(QString name);
    void slotImageTimeout();
    void slotCRFTypeChanged();

signals:
    void FieldSelected(FieldWidget *w);
    void FocusWidgetChanged(FieldWidget *w);
    void DrawImageDone();
    void CRFisAvailable(bool available);
    void HD300Available(bool hd300);
    void ValueChanged(FieldWidget *w);
    // The page as a whole changed (an edit check's assignments, a field's
    // marks); the page view's handler takes the flag.
    void ValueChanged(bool changed);
    void DeleteMissingValue();
    void SetLastMissingValue(const QString &code);
    void ResolveQueryByReason(FieldWidget *w);
    void FocusOutLastField();
    void FocusOutFirstField();
    void DdeProcessed();
    void BackgroundChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether load takes a record (one of this plate, with fields), the
    // value it reads for a widget, and whether it puts that value into the
    // widget's line editor, replacing all of its text.
    bool loadsRecord(const Record *r) const;
    QString recordValue(const FieldWidget *w, const Record *r) const;
    bool loadSetsLineText(FieldWidget *w, const Record *r) const;
    // A stored value load shows as a missing code, not as the field's value.
    bool loadsAsMissing(const Field *f, const QString &value) const;
    // What a page canvas's own painting shows (the page image, the cleared
    // boxes of the fields in sight, the current field's query badge), empty
    // where it cannot be told; and that of the last paint of all of the
    // canvas in sight. A canvas that would paint the same is not painted
    // again: its editors repaint themselves as they change.
    QByteArray lookKey() const;
    QByteArray paintedLook;
    // The shared colour scheme's image colours (invalid for original colours).
    QColor imageForeground() const;
    QColor imageBackground() const;
    QColor pageColor() const;
    QColor markColor() const;
    QPixmap *pagePixmap() const;
    // The page image as the canvas paints it unscaled: a one-bit scan in
    // the page's mark and page colours, made once per image and colours, so
    // that each paint copies it rather than colouring the scan anew.
    const QPixmap &paintedPage(const QPixmap &image);
    QPixmap paintedPageImage;
    qint64 paintedPageKey = 0;
    QRgb paintedPageMark = 0;
    QRgb paintedPagePaper = 0;
    // Notes a page image's colour depth in the shared scheme.
    void noteColorDepth(const QPixmap *pixmap);
    // The 300 dpi form of a review image arrived or went.
    void checkHD300();
    // Page review: shows the image of the name for the record already set.
    void showReviewImage(const QString &name);
    // Page review: the size of the plate's own page (its background), in
    // whose pixels the blind list's boxes are given; the image is drawn at
    // its own size (a fine-mode fax is twice the plate's). Invalid while
    // the server is asked for it and for a plate without one.
    QSize blindFrame();
    // The plate of the shown image's boxes: the record's, or for an image
    // shown by its name the plate whose blinded boxes the list holds; 0
    // when none is known.
    int blindPlate() const;
    QString frameName;
    // Enters the field at a position: entry check, focus, signals.
    bool enterAt(int i, bool selectedSignal);
    void clearEditorSelection();
    void drawQueryBadge(QPainter *painter);
    // The visible problem field after (before) a position, wrapping round;
    // -1 when the page has none.
    int problemFieldFrom(int from, int step) const;
};

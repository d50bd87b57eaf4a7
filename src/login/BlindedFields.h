#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QTransform>
#include <QtGlobal>

class Field;
class Record;
class Study;

// A page image of plate `plate` shown by itself (no canvas drawn over it):
// for a user without the right to the plate's blinded fields, `rects` gets
// the rectangles of its hidden and its masked fields to cover, and the
// result is false; true (and no rectangles) when the user may see them.
// Every showing of a page image without its canvas covers these.
bool blindedFieldRects(const Study *study, int plate, QList<QRect> &rects);

// Whether a field's values are kept from a user: a hidden or a masked field
// for one without the right to its page's blinded values. Every picker of
// fields (search criteria, expression variables) leaves such a field out:
// matching on it would tell its values.
bool fieldHiddenFrom(const Field *f, bool blindedAccess);

// Where those rectangles, given in the pixels of the plate's own page (its
// background, of size `frame`), stand on a page image of size `image`: a
// fine-mode fax is twice the plate's page and has them scaled, as the
// server's cover scales them. The identity when either size is unknown or
// the two agree.
QTransform blindedRectsOnImage(const QSize &frame, const QSize &image);

// Whether the signed-in user may see the hidden and masked values of the
// record's page (its patient, visit and plate). Without a permission set
// nothing is blinded, as on the image views.
bool seesBlindedValues(const Study *study, const Record *record);

// Whether the page label of the page may show the values of the record
// fields it names: not when one of them is hidden or masked and the user
// may not see the page's blinded values. Every label built from a record
// passes this as its show values. Without a permission set nothing is
// blinded.
bool pageLabelShowsValues(const Study *study, int plate, int visit, qint64 pid);

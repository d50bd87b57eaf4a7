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
// A blinded field without a box of some size, and a page without a plate,
// give an empty rectangle: where such a value stands is not known, so the
// image is covered whole. Every showing of a page image without its canvas
// covers these.
bool blindedFieldRects(const Study *study, int plate, QList<QRect> &rects);

// Whether a field's values are kept from a user: a hidden or a masked field
// for one without the right to its page's blinded values. Every picker of
// fields (search criteria, expression variables) leaves such a field out:
// matching on it would tell its values.
bool fieldHiddenFrom(const Field *f, bool blindedAccess);

// The covers of `boxes` on a picture of a page image: every picture pixel
// a box reaches. The boxes are given in the pixels of the plate's own page
// (its background, of size `frame`), the image is `image` pixels and is
// drawn through `drawn` (from the image's pixels to the picture's): a
// fine-mode fax is twice the plate's page and has them scaled, as the
// server's cover scales them. Fails closed: without the frame or the
// image's size, or with a box of unknown place (an empty one, as
// blindedFieldRects gives), the one cover is the whole image as drawn. No
// boxes, no covers. Every cover of a page image (the screen, the
// printouts, the PDFs and the packages) is placed by this one.
QList<QRect> blindedCovers(
    const QList<QRect> &boxes, const QSize &frame, const QSize &image, const QTransform &drawn = QTransform());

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

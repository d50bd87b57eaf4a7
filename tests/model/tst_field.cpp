/*
 * Builds small studies in memory and checks how a field finds its values on the way from plate
 * reference to module field to style and then to the study's defaults. Two bitmaps steer this: a
 * lock on a higher level overrides what lies below, and an inherit mark sends one field to its
 * parent. Setup runs from the top down, since a module field looks up its style by name and a
 * reference is made from the fields of its module. The other tests cover record positions, ids,
 * codes, decoded texts, copying, generated styles and box geometry.
 */
#include "OstTest.h"

#include "ModelFixture.h"

namespace {
// Styles outside any study, for geometry and copying cases.
Study *const noStudy = nullptr;
} // namespace

// Slots that need a study make their own on the stack, so ids and numbers start afresh and no slot
// relies on another.
class FieldTest : public QObject
{
    Q_OBJECT
private slots:
    // A style lock wins over everything below it; an inherit mark only
    // reaches one level up, and only for the field that sets it.
    void lockedVersusInherited()
    {
        Study study;
        // A style is itself a Field, built from the study and a name. It has to exist before the
        // module field below, which finds it by that name.
        Field *style = new Field(&study, QStringLiteral("Coded"), true);
        style->type = Field::TYPE_STRING;
        style->format = QStringLiteral("AA");
        style->help = QStringLiteral("style help");
        style->setLocked(Field::PROP_FORMAT, true);

        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *mf = fixture::moduleField(m, QStringLiteral("F"), QStringLiteral("Coded"));
        QCOMPARE(mf->getType(), Field::TYPE_STRING);
        QCOMPARE(mf->getFormat(), QStringLiteral("AA"));
        // The style's lock makes the setter do nothing: the stored member, read directly here,
        // still holds AA.
        mf->setFormat(QStringLiteral("BB"));
        QCOMPARE(mf->format, QStringLiteral("AA"));
        // Below a lock neither mark can be set, and both bits stay clear. isInherited() says yes
        // all the same, so it answers for the effective state while the bitmap holds the field's
        // own mark. One cannot stand in for the other.
        mf->setLocked(Field::PROP_FORMAT, true);
        mf->setInherited(Field::PROP_FORMAT, true);
        QCOMPARE(mf->lockedBitmap & (1u << Field::PROP_FORMAT), 0u);
        QCOMPARE(mf->inheritedBitmap & (1u << Field::PROP_FORMAT), 0u);
        QVERIFY(!mf->canLock(Field::PROP_FORMAT));
        QVERIFY(mf->isInherited(Field::PROP_FORMAT));

        mf->help = QStringLiteral("module help");
        // The mark makes getHelp() answer from the style although the field has just been given a
        // text of its own.
        mf->setInherited(Field::PROP_HELP, true);
        QCOMPARE(mf->getHelp(), QStringLiteral("style help"));
        mf->desc = QStringLiteral("module desc");
        mf->setLocked(Field::PROP_DESC, true);

        Plate *p = fixture::plate(study, 1);
        // The constructor makes a field on the plate for the module's field, and sourceField links
        // it back to the one it was made from.
        ModuleRef *ref = new ModuleRef(m, p, true);
        Field *fr = ref->moduleFields.first();
        QCOMPARE(fr->sourceField, mf);
        fr->help = QStringLiteral("own help");
        fr->setInherited(Field::PROP_HELP, false);
        QCOMPARE(fr->getHelp(), QStringLiteral("own help"));
        // Both the reference and the module field are now marked for help, so the answer is the
        // style's text and not the "module help" that was put in between.
        fr->setInherited(Field::PROP_HELP, true);
        QCOMPARE(fr->getHelp(), QStringLiteral("style help"));

        // The module field's lock binds the reference whatever its own marks.
        fr->desc = QStringLiteral("ref desc");
        fr->setInherited(Field::PROP_DESC, false);
        QCOMPARE(fr->getDesc(), QStringLiteral("module desc"));
        QVERIFY(fr->isInherited(Field::PROP_DESC));
        // Locks climb the whole tree: the style's format lock reaches the reference.
        QVERIFY(fr->isLocked(Field::PROP_FORMAT));
        QCOMPARE(fr->getFormat(), QStringLiteral("AA"));
        QCOMPARE(fr->getStyle(), QStringLiteral("Coded"));
    }

    // A setup whose styles name each other still answers.
    void styleCycleEnds()
    {
        Study study;
        Field *a = new Field(&study, QStringLiteral("A"), true);
        Field *b = new Field(&study, QStringLiteral("B"), true);
        // The pointers are set directly to close the loop from A to B and back to A. Both styles
        // also inherit the format, so neither is a place where the search would naturally stop.
        a->style = b;
        b->style = a;
        b->format = QStringLiteral("nn");
        a->setInherited(Field::PROP_FORMAT, true);
        b->setInherited(Field::PROP_FORMAT, true);
        QVERIFY(!a->isLocked(Field::PROP_FORMAT));
        // These answers are not compared. The calls only have to return, since a search without an
        // end would hang or use up the stack.
        a->getFormat();
        a->getType();
        a->getStyle();
        a->getLabelDigits();
        QVERIFY(!a->isEssential());
    }

    // On a plate without a barcode the first two placed fields are the keys, which is why fields 0
    // and 1 behave unlike field 2 below.
    void keyFieldsAndStudyDefaults()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *a = fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleNumber"));
        fixture::moduleField(m, QStringLiteral("B"), QStringLiteral("SimpleNumber"));
        fixture::moduleField(m, QStringLiteral("C"), QStringLiteral("SimpleNumber"));
        a->hidden = Field::HIDDEN_YES;
        Plate *p = fixture::plate(study, 1);
        ModuleRef *ref = fixture::place(m, p);
        for (Field *f : ref->moduleFields) {
            f->hidden = Field::HIDDEN_YES;
            // With the mark off, a reference answers from its own HIDDEN_YES, so a No from the
            // first two comes from their being keys and not from the module.
            f->setInherited(Field::PROP_HIDDEN, false);
        }
        QCOMPARE(ref->moduleFields.at(0)->getHidden(), Field::HIDDEN_NO);
        QCOMPARE(ref->moduleFields.at(1)->getHidden(), Field::HIDDEN_NO);
        QCOMPARE(ref->moduleFields.at(2)->getHidden(), Field::HIDDEN_YES);
        // A key field stores "No" whatever it is given.
        ref->moduleFields.at(1)->setHidden(Field::HIDDEN_MASKED);
        QCOMPARE(ref->moduleFields.at(1)->hidden, Field::HIDDEN_NO);
        QCOMPARE(ref->moduleFields.at(0)->getPropValue(FP_NEED), QStringLiteral("Essential"));

        // Key fields stay required and essential whatever they are told.
        Field *key = ref->moduleFields.at(0);
        // The setter gives no sign that it refused. Both flags are still set afterwards, and
        // getValueRequired() reports them as essential.
        key->setValueRequired(Field::VALUE_OPTIONAL);
        QVERIFY(key->required && key->essential);
        QCOMPARE(key->getValueRequired(), Field::VALUE_ESSENTIAL);
        Field *plain = ref->moduleFields.at(2);
        // The mark is cleared first so that the field answers with the value set next and not with
        // its parent's.
        plain->setInherited(Field::PROP_REQUIRED, false);
        plain->setValueRequired(Field::VALUE_REQUIRED);
        QCOMPARE(plain->getValueRequired(), Field::VALUE_REQUIRED);

        // A style without parent that inherits the cutoff reads the study's.
        Field *s = study.getStyle(QStringLiteral("SimpleDate"));
        // The study has 1950 and the style holds 1940. The mark alone switches between them;
        // setting it does not overwrite the stored 1940, which is back once the mark is cleared.
        study.yearCutoff = 1950;
        s->setInherited(Field::PROP_CUTOFF_YEAR, true);
        QCOMPARE(s->getCutoffYear(), 1950u);
        s->setInherited(Field::PROP_CUTOFF_YEAR, false);
        QCOMPARE(s->getCutoffYear(), 1940u);
        study.dateRounding = IMPUTE_END;
        s->setInherited(Field::PROP_ROUNDING, true);
        QCOMPARE(s->getRounding(), IMPUTE_END);
    }

    // getNumber(false) is the number given on the plate, getNumber(true) the position in the
    // record. The position is 4 higher on a plain plate and 5 higher on a barcode one, so number 1
    // becomes 5 or 6. A module field is on no plate, and its 1 stays 1.
    void recordIndex()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *mf = fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleNumber"));
        mf->setNumber(1);
        QCOMPARE(mf->getNumber(true), 1u);

        Plate *plain = fixture::plate(study, 1, false);
        Plate *barcode = fixture::plate(study, 2, true);
        Field *onPlain = fixture::place(m, plain)->moduleFields.first();
        Field *onBarcode = fixture::place(m, barcode)->moduleFields.first();
        QCOMPARE(onPlain->getNumber(false), 1u);
        QCOMPARE(onPlain->getNumber(true), 5u);
        QCOMPARE(onBarcode->getNumber(true), 6u);
        // getField() takes record positions: 5 finds the first field of the plain plate but
        // nothing on the barcode plate, whose first field is at 6.
        QCOMPARE(plain->getField(5), onPlain);
        QCOMPARE(barcode->getField(6), onBarcode);
        QVERIFY(!barcode->getField(5));

        // A null on either side gives false, so the comparison can be called without a check.
        QVERIFY(!Field::numberCompare(nullptr, onPlain));
        QVERIFY(!Field::numberCompare(onPlain, nullptr));
        // The order goes by record position: both fields have number 1, but 5 comes before 6. The
        // twin on plate 3 is at position 5 too and is neither before nor after, as a strict order
        // for sorting requires.
        QVERIFY(Field::numberCompare(onPlain, onBarcode));
        Field *twin = fixture::place(m, fixture::plate(study, 3))->moduleFields.first();
        QVERIFY(!Field::numberCompare(onPlain, twin));
        QVERIFY(!Field::numberCompare(twin, onPlain));
    }

    void genericPropertyAccess()
    {
        Study study;
        Field *s = new Field(&study, QStringLiteral("S"), true);
        // The required state and the codes cannot be read through this general access on the
        // style. The result is invalid and has to be tested before it is converted.
        QVERIFY(!s->getPropertyValue(Field::PROP_REQUIRED).isValid());
        QVERIFY(!s->getPropertyValue(Field::PROP_CODINGS).isValid());
        QCOMPARE(s->getPropertyValue(Field::PROP_USE_TYPE).toInt(), 1);
        // The use type can be read this way but not written: the 2 is dropped without notice and 1
        // stays. The store length does take its new value.
        s->setPropertyValue(Field::PROP_USE_TYPE, 2);
        QCOMPARE(s->useType, 1);
        s->setPropertyValue(Field::PROP_STORE_LEN, 12);
        QCOMPARE(s->getStoreLen(), 12u);
        // A number and codes that were not set give empty texts, while the reason level and the
        // type have words for that state.
        QCOMPARE(s->getPropValue(FP_NUMBER), QString());
        QCOMPARE(s->getPropValue(FP_CODING), QString());
        QCOMPARE(s->getPropValue(FP_STORE), QStringLiteral("12"));
        QCOMPARE(s->getPropValue(FP_REASON_LEVEL), QStringLiteral("None"));
        QCOMPARE(s->getPropValue(FP_TYPE), QStringLiteral("Unknown"));
        QCOMPARE(QString::fromLatin1(Field_Property_Str[FP_REASON_NON_BLANK]),
            QStringLiteral("Only if changing non-blank value"));

        // An icon whose picture was not found would list no sizes, so these lines test that the
        // pictures load as well as how large they are.
        QCOMPARE(Field::getIcon(Field::TYPE_NUMBER).availableSizes(), QList<QSize> { QSize(22, 22) });
        QCOMPARE(Field::getIcon(Field::TYPE_TIME).availableSizes(), QList<QSize> { QSize(16, 16) });
        QCOMPARE(Field::getIcon(Field::TYPE_UNKNOWN).availableSizes(), QList<QSize> { QSize(16, 16) });

        const unsigned int before = s->id;
        // Setting no style must not hand out a new id, even with the second argument true.
        s->setStylePtr(nullptr, true);
        QVERIFY(!s->style);
        QCOMPARE(s->id, before);
        // Ids come from the study's counter, which a larger stored id raises.
        QCOMPARE(s->id, 10001u);
        s->setID(20000);
        QCOMPARE(study.nextFieldID, 20001u);
    }

    // A new style given to a module field reaches the references made from
    // it, and lowers their display to the store the style gives.
    void stylePropagatesToReferences()
    {
        Study study;
        study.addDefaultStyles();
        Field *wide = new Field(&study, QStringLiteral("Wide"), true);
        wide->type = Field::TYPE_STRING;
        wide->storeLen = 4;
        wide->setLocked(Field::PROP_STORE_LEN, true);
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *mf = fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleNumber"), 8);
        Plate *p = fixture::plate(study, 1);
        Field *ref = fixture::place(m, p)->moduleFields.first();
        // The reference is placed before the style changes, so the new style has to travel to it
        // from the module field. Its display of 8 is then longer than the locked store of 4 and is
        // cut to 4.
        QCOMPARE(ref->displayLen, 8u);
        mf->setStylePtr(wide, true);
        QCOMPARE(ref->style, wide);
        QCOMPARE(ref->getType(), Field::TYPE_STRING);
        QCOMPARE(ref->displayLen, 4u);
    }

    void codings()
    {
        FieldCodings empty, other;
        // A table without entries has no blanks and counts as unique, and maxKey() gives 0
        // although key 0 is not there.
        QCOMPARE(empty.maxKey(), 0);
        QVERIFY(!empty.hasBlanks(false));
        QVERIFY(!empty.contains(0));
        QVERIFY(empty.hasUniqueCoding());
        QVERIFY(empty.hasUniqueLabels(false));
        QVERIFY(empty.isSame(other));

        FieldCodings c;
        const QStringList labels = { QString(), QStringLiteral("Yes"), QStringLiteral(" "), QStringLiteral("No") };
        for (int i = 0; i < labels.size(); ++i) {
            c.values.insert(i, static_cast<unsigned short>(i + 10));
            c.labels.insert(i, labels.at(i));
        }
        QVERIFY(c.hasBlanks(false));
        QVERIFY(c.hasBlanks(true));
        // Key 0 keeps its empty label here, while key 2 with its single space is removed. "No"
        // then moves from key 3 to key 2 and takes its code 13 along, since the key is what ties a
        // code to its label.
        c.removeBlanks(true);
        QCOMPARE(c.values.size(), 3);
        QCOMPARE(c.labels.value(0), QString());
        QCOMPARE(c.labels.value(1), QStringLiteral("Yes"));
        QCOMPARE(c.labels.value(2), QStringLiteral("No"));
        QCOMPARE(c.values.value(2), static_cast<unsigned short>(13));

        FieldCodings dup;
        dup.values = { { 0, 1 }, { 1, 1 } };
        QVERIFY(!dup.hasUniqueCoding());
        QVERIFY(dup.contains(1));
        // Upper and lower case count, so these are two labels. Two empty labels, in contrast, pass
        // as unique with true and fail with false.
        dup.labels = { { 0, QStringLiteral("Yes") }, { 1, QStringLiteral("yes") } };
        QVERIFY(dup.hasUniqueLabels(false));
        dup.labels = { { 0, QString() }, { 1, QString() } };
        QVERIFY(dup.hasUniqueLabels(true));
        QVERIFY(!dup.hasUniqueLabels(false));

        FieldCodings five;
        for (int i = 0; i < 5; ++i)
            five.values.insert(i, static_cast<unsigned short>(i));
        five.resize(2);
        // Two of the five entries remain, and maxKey() then gives 2, not 1, so the size must not
        // be taken for one more than the highest key.
        QCOMPARE(five.values.keys().size(), 2);
        QCOMPARE(five.maxKey(), 2);

        FieldCodings a, b;
        a.values = { { 0, 1 }, { 1, 2 } };
        a.labels = { { 0, QStringLiteral("x") }, { 1, QStringLiteral("y") } };
        b.values.insert(1, 2);
        b.labels.insert(1, QStringLiteral("y"));
        b.values.insert(0, 1);
        b.labels.insert(0, QStringLiteral("x"));
        QVERIFY(a.isSame(b));
        // The same labels under swapped keys are another coding. The order in which entries were
        // put in does not count, as the comparison before this shows.
        b.labels = { { 0, QStringLiteral("y") }, { 1, QStringLiteral("x") } };
        QVERIFY(!a.isSame(b));
        b.copy(a);
        QVERIFY(b.isSame(a));
    }

    void codesThroughInheritance()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *check = fixture::moduleField(m, QStringLiteral("C"), QStringLiteral("SimpleCheck"));
        check->setInherited(Field::PROP_CODINGS, true);
        QCOMPARE(check->getLabel(1), QStringLiteral("Checked"));
        QCOMPARE(check->getValue(1), 1);
        // A missing key gives a null label but the code 0, which can also be a real code. The
        // label tells the two cases apart.
        QVERIFY(check->getLabel(5).isNull());
        QCOMPARE(check->getValue(5), 0);

        // The style locks its codes: the field cannot take others.
        Field *style = study.getStyle(QStringLiteral("SimpleCheck"));
        style->setLocked(Field::PROP_CODINGS, true);
        // Under the style's lock both setters are ignored: key 1 keeps its code 1, and the table
        // with 9 at key 0 is not taken over.
        check->setValue(1, 7);
        QCOMPARE(check->codings.values.value(1), static_cast<unsigned short>(1));
        FieldCodings other;
        other.values.insert(0, 9);
        check->setCodings(other);
        QVERIFY(!check->codings.values.contains(0) || check->codings.values.value(0) != 9);
    }

    void decodedTexts()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *choice = fixture::moduleField(m, QStringLiteral("CH"), QStringLiteral("SimpleChoice"));
        choice->type = Field::TYPE_CHOICE;
        for (int i = 0; i < 3; ++i)
            choice->addRect(QRect(10 + 40 * i, 10, 30, 20));
        // There is one code more than there are boxes. The list in the decoded text follows the
        // keys and has a comma after each code, the last one included.
        const unsigned short codes[4] = { 0, 1, 2, 9 };
        for (int i = 0; i < 4; ++i)
            choice->setValue(i, codes[i]);
        choice->legal = QStringLiteral("$");
        QCOMPARE(choice->decodeLegalRange(), QStringLiteral("0,1,2,9,"));

        Field *check = fixture::moduleField(m, QStringLiteral("CK"), QStringLiteral("SimpleCheck"));
        check->type = Field::TYPE_CHECK;
        check->addRect(QRect(10, 10, 20, 20));
        check->setValue(0, 0);
        check->setValue(1, 5);
        // The word in front of the sign does not survive: the list of codes replaces the whole
        // text.
        check->legal = QStringLiteral("codes $");
        QCOMPARE(check->decodeLegalRange(), QStringLiteral("0,5,"));

        Field *vas = fixture::moduleField(m, QStringLiteral("V"), QStringLiteral("SimpleVAS"));
        vas->type = Field::TYPE_VAS;
        // This scale runs down from left to right, which shows that min and max are the smaller
        // and the larger end and not the left and the right one.
        vas->leftValue = 100;
        vas->rightValue = 0;
        vas->legal = QStringLiteral("$(min)-$(max)");
        QCOMPARE(vas->decodeLegalRange(), QStringLiteral("0-100"));

        Field *text = fixture::moduleField(m, QStringLiteral("T"), QStringLiteral("SimpleString"));
        text->help = QStringLiteral("Range: $(legal)");
        // Without a legal range the placeholder becomes "(undefined)". Where there is one, it is
        // decoded before it goes into the help, so the text ends in 0-100 and not in the raw
        // placeholders.
        QCOMPARE(text->getDecodedHelp(), QStringLiteral("Range: (undefined)"));
        vas->help = QStringLiteral("Range: $(legal)");
        QCOMPARE(vas->getDecodedHelp(), QStringLiteral("Range: 0-100"));

        Plate *p = fixture::plate(study, 7);
        // Two fields stand before the named one, so it gets number 3 and record position 7. Its
        // $(field) gives 8, one more than the position. $(plate) pads plate 7 to three digits,
        // $(rplate) does not.
        Module *named = fixture::module(study, QStringLiteral("N"));
        fixture::moduleField(named, QStringLiteral("K1"), QStringLiteral("SimpleNumber"));
        fixture::moduleField(named, QStringLiteral("K2"), QStringLiteral("SimpleNumber"));
        Field *user = fixture::moduleField(named, QStringLiteral("U"), QStringLiteral("SimpleString"));
        user->name = QStringLiteral("V$(field)_$(plate)");
        user->shortName = QStringLiteral("P$(rplate)");
        Field *placed = fixture::place(named, p)->moduleFields.at(2);
        QCOMPARE(placed->getNumber(true), 7u);
        QCOMPARE(placed->getDecodedName(), QStringLiteral("V8_007"));
        QCOMPARE(placed->getDecodedShortName(), QStringLiteral("P7"));
        // The module field is on no plate that could supply the numbers, so its placeholders stay
        // as typed.
        QCOMPARE(user->getDecodedName(), QStringLiteral("V$(field)_$(plate)"));
        QCOMPARE(p->findField(QStringLiteral("V8_007"), true), placed);
    }

    void skipConstantAndLengths()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *f = fixture::moduleField(m, QStringLiteral("F"), QStringLiteral("SimpleNumber"));
        // A skip needs both a target and a condition that is more than blanks; with one of them
        // missing it counts as not defined.
        f->skipCond = QStringLiteral("x > 1");
        QVERIFY(!f->isSkipDefined());
        f->skipTo = 3;
        QVERIFY(f->isSkipDefined());
        f->skipCond = QStringLiteral("   ");
        QVERIFY(!f->isSkipDefined());

        Field *vas = fixture::moduleField(m, QStringLiteral("V"), QStringLiteral("SimpleVAS"));
        vas->type = Field::TYPE_VAS;
        vas->leftValue = -10;
        vas->rightValue = 100;
        vas->precision = 1;
        // Sign, point and decimals count towards the length: with one decimal the ends are -10.0
        // and 100.0, five characters each.
        QCOMPARE(vas->evaluateFieldLength(false), 5);

        Field *choice = new Field(&study, QStringLiteral("Many"), true);
        choice->type = Field::TYPE_CHOICE;
        for (int i = 0; i < 30; ++i)
            choice->setValue(i, static_cast<unsigned short>(i));
        choice->setValue(25, 12345);
        // The code at key 25 has five digits and the length is still 2, so that key is not
        // counted. The codes 0 to 24 at the keys before it need two digits at most.
        QCOMPARE(choice->evaluateFieldLength(false), 2);

        Field *date = fixture::moduleField(m, QStringLiteral("D"), QString());
        date->type = Field::TYPE_DATE;
        date->storeLen = 2;
        date->displayLen = 0;
        date->format = QStringLiteral("yy/mm/dd");
        // The eight characters of the format set both lengths, in place of the missing display
        // length and a store of 2 that could not hold the date.
        date->fixStoreDisplayValues();
        QCOMPARE(date->displayLen, 8u);
        QCOMPARE(date->storeLen, 8u);
    }

    // The old binary setup's string fields that hold numerals become number
    // fields of one generated style per string style.
    void numeralsBecomeNumbers()
    {
        Study study;
        study.addDefaultStyles();
        Field *text = new Field(&study, QStringLiteral("Digits"), true);
        text->type = Field::TYPE_STRING;
        text->storeLen = 4;
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *a = fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("Digits"));
        Field *b = fixture::moduleField(m, QStringLiteral("B"), QStringLiteral("Digits"));
        Field *plain = fixture::moduleField(m, QStringLiteral("C"), QStringLiteral("SimpleString"));
        a->useType = b->useType = plain->useType = 2;
        a->convertUseNumeralsToNumber();
        // The second field gets the style that was generated for the first, found by the name of
        // their common string style, so no VX_Gen_2 comes into being.
        b->convertUseNumeralsToNumber();
        plain->convertUseNumeralsToNumber();
        Field *generated = study.getStyle(QStringLiteral("VX_Gen_1"));
        QVERIFY(generated);
        QCOMPARE(study.getMappedNumberStyle(QStringLiteral("Digits")), generated);
        QCOMPARE(generated->getType(), Field::TYPE_NUMBER);
        QCOMPARE(generated->storeLen, 4u);
        QCOMPARE(a->style, generated);
        QCOMPARE(b->style, generated);
        QCOMPARE(a->getType(), Field::TYPE_NUMBER);
        // This field has use type 2 as well, but with SimpleString as its style it stays a string.
        QCOMPARE(plain->getType(), Field::TYPE_STRING);
        QVERIFY(!study.getStyle(QStringLiteral("VX_Gen_2")));
    }

    void copying()
    {
        Study study;
        study.addDefaultStyles();
        Field loose(noStudy, QStringLiteral("Loose"), false);
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *from = fixture::moduleField(m, QStringLiteral("A"), QString());
        from->setStylePtr(&loose, false);
        from->addRect(QRect(1, 2, 3, 4));
        Field *to = fixture::moduleField(m, QStringLiteral("B"), QStringLiteral("SimpleNumber"));
        to->help = QStringLiteral("module help");
        to->addRect(QRect(9, 9, 9, 9));
        to->copy(from);
        // Set again after the copy, because the reference made from this field further down has to
        // get this text back.
        to->help = QStringLiteral("module help");
        // The copy ends with no style: it has neither the loose one, which belongs to no study,
        // nor the SimpleNumber it had before.
        QVERIFY(!to->style);
        QCOMPARE(to->rects.size(), 1);
        // The new box has the same values but is a rectangle of its own, so moving the box of one
        // field leaves the other alone. The target's earlier box is gone.
        QVERIFY(to->rects.first() != from->rects.first());
        QCOMPARE(*to->rects.first(), QRect(1, 2, 3, 4));

        Field *unstyled = fixture::moduleField(m, QStringLiteral("C"), QString());
        Field *styled = fixture::moduleField(m, QStringLiteral("D"), QStringLiteral("SimpleString"));
        // A missing style is copied like any other, and the target loses the one it had.
        styled->copy(unstyled);
        QVERIFY(!styled->style);

        // Reverting a reference takes its module field's values again.
        Plate *p = fixture::plate(study, 1);
        Field *ref = fixture::place(m, p)->moduleFields.at(1);
        const unsigned int number = ref->number;
        QVERIFY(number != 0);
        ref->help = QStringLiteral("changed");
        ref->setInherited(Field::PROP_HELP, false);
        // Reverting also resets the number to 0, so a field on a plate needs a new number
        // afterwards.
        ref->revertFieldRefToSource();
        QCOMPARE(ref->number, 0u);
        QCOMPARE(ref->help, QStringLiteral("module help"));
        QVERIFY(ref->isInherited(Field::PROP_HELP));
        // A module field has no source to go back to, so its number stays and the sync reports
        // that it did nothing.
        unstyled->number = 4;
        unstyled->revertFieldRefToSource();
        QCOMPARE(unstyled->number, 4u);
        QVERIFY(!unstyled->syncValuesWithParent());
    }

    void lockDerivation()
    {
        Study study;
        Field *fresh = new Field(&study, QStringLiteral("Fresh"), true);
        // Locks are derived by comparison with the study. A new style agrees with it and gets
        // none; once the study's cutoff moves to 1950, the bit for the cutoff is set and no other.
        fresh->setOverrideDefaults();
        QCOMPARE(fresh->lockedBitmap, 0u);
        study.yearCutoff = 1950;
        fresh->setOverrideDefaults();
        QCOMPARE(fresh->lockedBitmap, 1u << Field::PROP_CUTOFF_YEAR);

        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *mf = fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleString"));
        mf->help = QStringLiteral("same");
        Plate *p = fixture::plate(study, 1);
        Field *ref = fixture::place(m, p)->moduleFields.first();
        // Nobody set these marks by hand: the reference has the same values as its module field
        // and is marked as inheriting them.
        QVERIFY(ref->inheritedBitmap & (1u << Field::PROP_HELP));
        QVERIFY(ref->inheritedBitmap & (1u << Field::PROP_REQUIRED));

        // Against a style, an empty style value is never marked inherited.
        mf->help.clear();
        mf->updateInheritedBits();
        QVERIFY(!(mf->inheritedBitmap & (1u << Field::PROP_HELP)));
        // The required state is marked on a reference but not here, where a module field is
        // compared with a style.
        QVERIFY(!(mf->inheritedBitmap & (1u << Field::PROP_REQUIRED)));

        Field *blank = fixture::moduleField(m, QStringLiteral("Alias"), QStringLiteral("SimpleString"));
        blank->shortName = QStringLiteral("  ");
        // An alias made of blanks is replaced by the name. The name becomes locked in the same
        // call, the format does not.
        blank->setOverrideFieldDefaults();
        QCOMPARE(blank->shortName, QStringLiteral("Alias"));
        QVERIFY(blank->lockedBitmap & (1u << Field::PROP_NAME));
        QVERIFY(!(blank->lockedBitmap & (1u << Field::PROP_FORMAT)));
        Field *noStyle = fixture::moduleField(m, QStringLiteral("Z"), QString());
        // No lock is derived for a field that has no style.
        noStyle->setOverrideFieldDefaults();
        QCOMPARE(noStyle->lockedBitmap, 0u);
    }

    void geometry()
    {
        Study study;
        study.addDefaultStyles();
        Module *m = fixture::module(study, QStringLiteral("M"));
        Field *mf = fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleNumber"));
        mf->addRect(QRect(10, 10, 30, 20));
        // The bounding rectangle of this module field is null although it has a box, while
        // contains() does go by the box.
        QCOMPARE(mf->getBoundingRect(), QRect());
        QVERIFY(mf->contains(QPoint(10, 10)));
        // A QRect that starts at 10 with width 30 ends at 39, and with height 20 at 29. Both edges
        // are inside, and 40 is the first column outside.
        QVERIFY(mf->contains(QPoint(39, 29)));
        QVERIFY(!mf->contains(QPoint(40, 29)));
        QVERIFY(!mf->onCrfRect());

        struct Case
        {
            Field::Field_Type type;
            QSize box;
            QSize crf;
            bool on;
        };
        // The two sizes need not be equal. A number box 30 wide accepts a rectangle of 45 but not
        // of 60, and one with half the height fails. The VAS passes with 200 for a box of 300.
        const Case cases[] = {
            { Field::TYPE_VAS, { 300, 20 }, { 200, 22 }, true },
            { Field::TYPE_NUMBER, { 30, 20 }, { 45, 22 }, true },
            { Field::TYPE_NUMBER, { 30, 20 }, { 60, 22 }, false },
            { Field::TYPE_NUMBER, { 30, 20 }, { 30, 10 }, false },
        };
        for (const Case &c : cases) {
            Field f(noStudy, QStringLiteral("g"), false);
            f.type = c.type;
            f.addRect(QRect(QPoint(0, 0), c.box));
            f.setCrfRect(QRect(QPoint(2, 2), c.crf));
            QCOMPARE(f.onCrfRect(), c.on);
        }
        Field boxless(noStudy, QStringLiteral("g2"), false);
        boxless.setCrfRect(QRect(0, 0, 10, 10));
        // The rectangle alone is not enough: without a box there is nothing it could lie on.
        QVERIFY(!boxless.onCrfRect());
        // Fields without boxes sort behind those that have one, and two of them are equal, with
        // neither before the other.
        QVERIFY(!Field::numberCompareRects(&boxless, mf));
        QVERIFY(Field::numberCompareRects(mf, &boxless));
        Field boxless2(noStudy, QStringLiteral("g3"), false);
        QVERIFY(!Field::numberCompareRects(&boxless, &boxless2));
        QVERIFY(!Field::numberCompareRects(&boxless2, &boxless));
        // These two answer true for a field compared with itself, so unlike numberCompareRects()
        // they are not strict orders.
        QVERIFY(Field::TopBottomLeftRightCompareRects(mf, mf));
        QVERIFY(Field::LeftRightTopBottomCompareRects(mf, mf));

        Field stacked(noStudy, QStringLiteral("g4"), false);
        stacked.type = Field::TYPE_STRING;
        stacked.addRect(QRect(QPoint(10, 120), QPoint(60, 138)));
        stacked.addRect(QRect(QPoint(10, 100), QPoint(60, 118)));
        stacked.addRect(QRect(QPoint(10, 140), QPoint(60, 158)));
        // Neighbours are found by position, not by index, and the list keeps its order. The upper
        // two boxes, with edges at 118 and 120, meet half-way at 119. The lowest box, which began
        // at 140, is drawn up to 138, where the middle one ends.
        stacked.clipAdjoiningRects();
        QCOMPARE(*stacked.rects.at(1), QRect(QPoint(10, 100), QPoint(60, 119)));
        QCOMPARE(*stacked.rects.at(0), QRect(QPoint(10, 119), QPoint(60, 138)));
        QCOMPARE(*stacked.rects.at(2), QRect(QPoint(10, 138), QPoint(60, 158)));

        Field choice(noStudy, QStringLiteral("g5"), false);
        choice.type = Field::TYPE_CHOICE;
        choice.addRect(QRect(QPoint(10, 100), QPoint(60, 118)));
        choice.addRect(QRect(QPoint(10, 120), QPoint(60, 138)));
        // The boxes of a choice are separate answers and stay as they are, though these have the
        // same gap as the stacked ones.
        choice.clipAdjoiningRects();
        QCOMPARE(*choice.rects.at(0), QRect(QPoint(10, 100), QPoint(60, 118)));
    }
};

// The class has Q_OBJECT in a source file, so the moc output has to be included after its
// definition.
OST_TEST(FieldTest)
#include "tst_field.moc"

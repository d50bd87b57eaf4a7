/*
 * Models a data-entry field and its code list, with the enumerations and label tables that name a
 * field's properties. A style, a module field and a reference on a plate are all objects of one
 * class, linked by the style and source pointers. Many typed getters pass through one generic
 * lookup by bit number, where locks and inheritance decide whether this field or its parent
 * supplies the value. The raw members hold just the field's own copy, so the links and bitmaps
 * have to be in place before an effective value is read.
 */
#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

// Only pointers and references to these types appear below, so declarations are enough and the
// header needs none of their definitions.
class Study;
class Plate;
class Module;
class ModuleRef;
class QDataStream;
class QTextStream;
struct json_t;

// One field's coding: code values and labels by their 0-based position in
// the coding list. Being a QObject it is never assigned; copy() moves content.
class FieldCodings : public QObject
{
    Q_OBJECT
public:
    FieldCodings() = default;

    // A blank label and a missing position can both look like an empty string, so found reports
    // the difference.
    QString getLabel(int position, bool &found) const;
    // Takes a code value, not a position; positions are int, codes are unsigned short.
    bool contains(unsigned short value) const;
    // A hash's size is no substitute for this when positions have gaps: with positions 0, 1 and 3
    // filled the size is 3, but a walk has to include position 3.
    int maxKey() const;
    bool hasBlanks(bool skipFirst) const;
    void removeBlanks(bool keepFirst);
    void cleanup();
    bool isSame(const FieldCodings &other) const;
    void resize(int count);
    bool hasUniqueCoding() const;
    bool hasUniqueLabels(bool skipBlanks) const;
    void copy(const FieldCodings &other);

    // Both hashes share the position as key, and a position may be in one and not in the other.
    // QHash has no order, so list order comes from counting positions, not from iterating. value()
    // on a missing position gives 0, the same as a real code 0; test with contains() where that
    // matters.
    QHash<int, unsigned short> values;
    QHash<int, QString> labels;
};

// Value enumerations shared with the setup texts; each label table below is
// indexed by the enumerator's value and holds the text the setup file uses.
enum MapType { MAP_NONE = 0, MAP_TO_UPPER = 1, MAP_TO_LOWER = 2 };
// The values are indexes into Utility_Type_Str, so a new enumerator needs its text at the same
// index and a larger array bound.
enum UtilityType {
    UTILITY_STANDARD = 0,
    UTILITY_VISIT_DATE = 1,
    UTILITY_ESIG_NAME = 2,
    UTILITY_ESIG_DATE = 3,
    UTILITY_ESIG_TIME = 4
};
enum EDC_Date_Imputation { IMPUTE_NONE = 0, IMPUTE_BEGINNING = 1, IMPUTE_MIDDLE = 2, IMPUTE_END = 3 };

// The properties as shown in lists and reports.
enum Field_Property {
    // Numbering here is separate from Field::PropertyType: 2 is FP_STYLE in this list but
    // PROP_DESC in that one, so the two must never be interchanged.
    FP_NUMBER = 0,
    FP_NAME,
    FP_STYLE,
    FP_TYPE,
    FP_ALIAS,
    FP_DESCRIPTION,
    FP_PROMPT,
    FP_LEGAL,
    FP_HELP,
    FP_NEED,
    FP_REASON_LEVEL,
    FP_REASON_NON_BLANK,
    FP_HIDDEN,
    FP_DISPLAY,
    FP_STORE,
    FP_FORMAT,
    FP_YEAR,
    FP_USE,
    FP_IMPUTE,
    FP_CONSTANT,
    FP_CONSTANT_VALUE,
    FP_MAPPING,
    FP_UNITS,
    FP_PRECISION,
    FP_LEFT_VALUE,
    FP_RIGHT_VALUE,
    FP_SKIP,
    FP_SKIP_CONDITION,
    FP_PLATE_ENTER,
    FP_FIELD_ENTER,
    FP_FIELD_EXIT,
    FP_PLATE_EXIT,
    FP_CODING,
    FP_COMMENT,
    // Has to stay last. Counting from 0 it equals the number of properties above, 34, and it sizes
    // Field_Property_Str. An entry inserted in the middle shifts all later values, so its text
    // must go in at the same place in the table.
    FP_COUNT
};

// The bounds match the enumerations, here Field_Type 0 to 7. If a definition lists fewer texts
// than its bound, the compiler accepts it and the remaining entries are null pointers. Indexing is
// unchecked, so a number read from outside needs a range test first.
extern const char *const EDC_FIELDTYPES[8];
extern const char *const EDC_FIELDREQUIRED[3];
extern const char *const EDC_FIELDHIDDEN[3];
extern const char *const EDC_FIELDMAPPING[3];
extern const char *const Utility_Type_Str[5];
extern const char *const EDC_DATEROUNDING[4];
extern const char *const Field_Property_Str[FP_COUNT];
extern const char *const boolYesNo[2];

// A field definition: a style, a module field, a field reference placed on a
// plate through a module instance, or a plate field of the old binary setup.
// A property is read from the parent (the source field, else the style) while
// the parent locks it or this field marks it inherited.
class Field : public QObject
{
    Q_OBJECT
public:
    // The fixed underlying type lets any int be cast to this enum with a defined result, but only
    // 0 to 7 have a text in EDC_FIELDTYPES.
    enum Field_Type : int {
        TYPE_UNKNOWN = 0,
        TYPE_NUMBER = 1,
        TYPE_STRING = 2,
        TYPE_DATE = 3,
        TYPE_VAS = 4,
        TYPE_CHOICE = 5,
        TYPE_CHECK = 6,
        TYPE_TIME = 7
    };
    enum Value_Required { VALUE_OPTIONAL = 0, VALUE_REQUIRED = 1, VALUE_ESSENTIAL = 2 };
    enum Hidden_Type { HIDDEN_NO = 0, HIDDEN_YES = 1, HIDDEN_MASKED = 2 };
    // Bit numbers in lockedBitmap and inheritedBitmap.
    enum PropertyType {
        // A property's mask is 1u shifted left by its number: PROP_DESC is 2, so its mask is 4.
        // Numbers 6 and 28 to 30 have no enumerator, so a loop over the bits must allow for gaps.
        PROP_SHORT_NAME = 0,
        PROP_NAME = 1,
        PROP_DESC = 2,
        PROP_LEGAL = 3,
        PROP_HELP = 4,
        PROP_REQUIRED = 5,
        PROP_CODINGS = 7,
        PROP_HIDDEN = 8,
        PROP_ROUNDING = 9,
        PROP_CUTOFF_YEAR = 10,
        PROP_FORMAT = 11,
        PROP_REASON_LEVEL = 12,
        PROP_MAP_TYPE = 13,
        PROP_PRE_PROC = 14,
        PROP_POST_PROC = 15,
        PROP_PAGE_BEGIN_PROC = 16,
        PROP_PAGE_END_PROC = 17,
        PROP_SKIP = 18,
        PROP_LEFT_VALUE = 19,
        PROP_RIGHT_VALUE = 20,
        PROP_PRECISION = 21,
        PROP_STORE_LEN = 22,
        // The constant's text, the skip condition and the non-blank option for reasons have no
        // number of their own, so their accessors cannot be plain calls to the generic pair like
        // the others.
        PROP_CONSTANT = 23,
        PROP_PROMPT = 24,
        PROP_UTILITY = 25,
        PROP_COMMENT = 26,
        PROP_UNITS = 27,
        // This is the top bit of a 32-bit unsigned int, so the shift has to be done on an unsigned
        // 1, and no higher number fits in the bitmaps.
        PROP_USE_TYPE = 31
    };

    // The container passed in tells which kind of field is built: plate, module reference, module,
    // or study for a style. A literal nullptr as first argument is ambiguous between this
    // constructor and the next.
    Field(Plate *plate, bool assignId);
    Field(ModuleRef *ref, bool assignId);
    Field(Module *module, bool assignId, bool inheritAll);
    Field(Study *study, QString name, bool assignId);
    ~Field() override;

    // Identity and structure.
    unsigned int getID() const { return id; }
    void setID(unsigned int newId);
    unsigned int getNumber(bool recordIndex) const;
    // The number has no PropertyType bit, so it is neither locked nor inherited and is written
    // straight to the member.
    void setNumber(unsigned int n) { number = n; }
    // Static with two const pointers, so it can be passed to std::sort as the less-than test for a
    // list of fields. Such a test must return false for equal elements.
    static bool numberCompare(const Field *a, const Field *b);
    // Comes from this field's own member, whereas getStoreLen() may return the parent's value.
    unsigned int getDisplayLen() const { return displayLen; }
    void setDisplayLen(unsigned int len) { displayLen = len; }
    // This flag and the next are members of their own, distinct from the PROP_CUTOFF_YEAR and
    // PROP_ROUNDING bits in inheritedBitmap.
    bool isCutoffInherit() const { return cutoffInherit; }
    bool isRoundingInherit() const { return roundingInherit; }
    // The source field wins over the style, so a reference with a source never gets its own style
    // from here. The result is null when neither is set, and callers have to check for that.
    Field *parentField() const { return sourceField ? sourceField : style; }
    Module *getModule() const;
    ModuleRef *getModuleRef() const { return moduleRef; }
    Plate *getPlate() const { return plate; }
    Study *getStudy() const { return study; }
    Field *getSourceField() const { return sourceField; }
    // Stores the pointer and nothing else: no values are copied and no bitmap changes. From then
    // on parentField() returns the new source, so effective values may change at once.
    void setSourceField(Field *f) { sourceField = f; }
    Field *getStylePtr() const { return style; }
    bool isKeyField() const;

    Field_Type getType() const;
    void setType(Field_Type t);
    QString getStyle() const;
    void setStyle(QString name);
    void setStylePtr(Field *newStyle, bool propagate);
    static QIcon getIcon(Field_Type t);

    // Locks and inheritance.
    bool isLocked(PropertyType p) const;
    bool isInherited(PropertyType p) const;
    // The field's own bits play no part. A lock held by the parent is the one thing that stops
    // this field from locking a property or choosing whether to inherit it.
    bool canLock(PropertyType p) const { return !lockedByParent(p); }
    bool canInherit(PropertyType p) const { return !lockedByParent(p); }
    void setLocked(PropertyType p, bool on);
    // The flag is inverted: setUnlocked(p, true) becomes setLocked(p, false), so both follow the
    // same rules.
    void setUnlocked(PropertyType p, bool on) { setLocked(p, !on); }
    void setInherited(PropertyType p, bool on);

    // Generic property access by bit number.
    QVariant getPropertyValue(PropertyType p) const;
    void setPropertyValue(PropertyType p, const QVariant &v);
    QString getPropValue(Field_Property p) const;

    // Typed property access (effective values).
    QString getShortName() const { return getPropertyValue(PROP_SHORT_NAME).toString(); }
    // While the parent supplies a property, the getter returns the parent's value, so it need not
    // match what this field's own member holds.
    void setShortName(const QString &v) { setPropertyValue(PROP_SHORT_NAME, v); }
    QString getName() const { return getPropertyValue(PROP_NAME).toString(); }
    void setName(const QString &v) { setPropertyValue(PROP_NAME, v); }
    QString getDesc() const { return getPropertyValue(PROP_DESC).toString(); }
    void setDesc(const QString &v) { setPropertyValue(PROP_DESC, v); }
    QString getLegalString() const { return getPropertyValue(PROP_LEGAL).toString(); }
    void setLegalString(const QString &v) { setPropertyValue(PROP_LEGAL, v); }
    QString getHelp() const { return getPropertyValue(PROP_HELP).toString(); }
    void setHelp(const QString &v) { setPropertyValue(PROP_HELP, v); }
    Hidden_Type getHidden() const { return Hidden_Type(getPropertyValue(PROP_HIDDEN).toInt()); }
    // Enumerators travel through the QVariant as int because the getter reads them with toInt(). A
    // variant that cannot be converted gives 0, which here means HIDDEN_NO.
    void setHidden(Hidden_Type v) { setPropertyValue(PROP_HIDDEN, int(v)); }
    EDC_Date_Imputation getRounding() const { return EDC_Date_Imputation(getPropertyValue(PROP_ROUNDING).toInt()); }
    void setRounding(EDC_Date_Imputation v) { setPropertyValue(PROP_ROUNDING, int(v)); }
    unsigned int getCutoffYear() const { return getPropertyValue(PROP_CUTOFF_YEAR).toUInt(); }
    void setCutoffYear(unsigned int v) { setPropertyValue(PROP_CUTOFF_YEAR, v); }
    QString getFormat() const { return getPropertyValue(PROP_FORMAT).toString(); }
    void setFormat(const QString &v) { setPropertyValue(PROP_FORMAT, v); }
    int getReasonLevel() const { return getPropertyValue(PROP_REASON_LEVEL).toInt(); }
    void setReasonLevel(int v) { setPropertyValue(PROP_REASON_LEVEL, v); }
    bool getReasonNonBlankOnly() const;
    void setReasonNonBlankOnly(bool v);
    MapType getMapType() const { return MapType(getPropertyValue(PROP_MAP_TYPE).toInt()); }
    void setMapType(MapType v) { setPropertyValue(PROP_MAP_TYPE, int(v)); }
    QString getPreProc() const { return getPropertyValue(PROP_PRE_PROC).toString(); }
    void setPreProc(const QString &v) { setPropertyValue(PROP_PRE_PROC, v); }
    QString getPostProc() const { return getPropertyValue(PROP_POST_PROC).toString(); }
    void setPostProc(const QString &v) { setPropertyValue(PROP_POST_PROC, v); }
    QString getPageBeginProc() const { return getPropertyValue(PROP_PAGE_BEGIN_PROC).toString(); }
    void setPageBeginProc(const QString &v) { setPropertyValue(PROP_PAGE_BEGIN_PROC, v); }
    QString getPageEndProc() const { return getPropertyValue(PROP_PAGE_END_PROC).toString(); }
    void setPageEndProc(const QString &v) { setPropertyValue(PROP_PAGE_END_PROC, v); }
    int getSkipTo() const { return getPropertyValue(PROP_SKIP).toInt(); }
    void setSkipTo(int v) { setPropertyValue(PROP_SKIP, v); }
    QString getSkipCond() const;
    void setSkipCond(const QString &v);
    bool isSkipDefined() const;
    int getLeftValue() const { return getPropertyValue(PROP_LEFT_VALUE).toInt(); }
    // The parameter is an int but the member is a short, so values have to lie between -32768 and
    // 32767.
    void setLeftValue(int v) { setPropertyValue(PROP_LEFT_VALUE, v); }
    int getRightValue() const { return getPropertyValue(PROP_RIGHT_VALUE).toInt(); }
    void setRightValue(int v) { setPropertyValue(PROP_RIGHT_VALUE, v); }
    // Left and right need not be in ascending order: left 100 and right 0 give a minimum of 0 and
    // a maximum of 100. Each side has its own bit, so one may come from the parent and the other
    // from this field.
    int getMinValue() const { return qMin(getLeftValue(), getRightValue()); }
    int getMaxValue() const { return qMax(getLeftValue(), getRightValue()); }
    unsigned int getPrecisionValue() const { return getPropertyValue(PROP_PRECISION).toUInt(); }
    void setPrecisionValue(unsigned int v) { setPropertyValue(PROP_PRECISION, v); }
    unsigned int getStoreLen() const { return getPropertyValue(PROP_STORE_LEN).toUInt(); }
    void setStoreLen(unsigned int v) { setPropertyValue(PROP_STORE_LEN, v); }
    // Reads the member of the owning field directly, without a QVariant, and so relies on
    // effectiveOwner() returning a non-null field.
    bool isConstant() const { return effectiveOwner(PROP_CONSTANT)->constant; }
    void setConstant(bool v) { setPropertyValue(PROP_CONSTANT, v); }
    QString getConstantValue() const;
    void setConstantValue(const QString &v);
    QString getPrompt() const { return getPropertyValue(PROP_PROMPT).toString(); }
    void setPrompt(const QString &v) { setPropertyValue(PROP_PROMPT, v); }
    UtilityType getUtility() const { return UtilityType(getPropertyValue(PROP_UTILITY).toInt()); }
    void setUtility(UtilityType v) { setPropertyValue(PROP_UTILITY, int(v)); }
    QString getComment() const { return getPropertyValue(PROP_COMMENT).toString(); }
    void setComment(const QString &v) { setPropertyValue(PROP_COMMENT, v); }
    QString getUnits() const { return getPropertyValue(PROP_UNITS).toString(); }
    void setUnits(const QString &v) { setPropertyValue(PROP_UNITS, v); }
    int getUseType() const { return getPropertyValue(PROP_USE_TYPE).toInt(); }

    // Requiredness.
    bool isRequired() const;
    bool isEssential() const;
    // Folds two bools, required and essential, into one of three levels. A single bit,
    // PROP_REQUIRED, is defined for the pair.
    Value_Required getValueRequired() const;
    void setValueRequired(Value_Required v);

    // Codes.
    FieldCodings *getCodings();
    // The argument is the position in the list, not the code: with 1 = Yes and 2 = No at positions
    // 0 and 1, position 1 gives No.
    QString getLabel(int position) const;
    int getValue(int position) const;
    void setLabel(int position, const QString &label);
    void setValue(int position, unsigned short value);
    void setCodings(const FieldCodings &other);
    void clearCodings();
    bool codingDefined() const;

    // Decoded texts.
    static QString decodeName(QString text, const Plate *plate, int fieldNumber);
    QString getDecodedName() const;
    QString getDecodedShortName() const;
    QString decodeLegalRange();
    QString getDecodedHelp();

    // Utility tests and visit settings.
    bool isVisitDate() const;
    bool isESigName() const;
    bool isESigDate() const;
    bool isESigTime() const;
    bool isFixVisitNumber() const;
    int getFixVisitNumber() const;
    int getLabelDigits() const;

    // Lengths and the old binary setup's repairs.
    int evaluateFieldLength(bool useDisplay);
    void fixStoreDisplayValues();
    void convertUseNumeralsToNumber();

    // Geometry on the CRF page.
    void setCrfRect(const QRect &r) { crfRect = r; }
    QRect getCrfRect() const { return crfRect; }
    QRect getBoundingRect() const;
    bool contains(const QPoint &point) const;
    bool onCrfRect() const;
    static bool numberCompareRects(const Field *a, const Field *b);
    static bool TopBottomLeftRightCompareRects(const Field *a, const Field *b);
    static bool LeftRightTopBottomCompareRects(const Field *a, const Field *b);
    void clipAdjoiningRects();
    // Each rectangle is a separate heap object held by raw pointer. Clearing the list does not
    // free them, and copying the list copies pointers, so two fields would share the same
    // rectangles.
    void addRect(const QRect &r) { rects.append(new QRect(r)); }

    // Copying and lock derivation.
    void reset();
    // QObject disables assignment, so content is carried over member by member. A member added to
    // the class is not copied until this method handles it.
    void copy(const Field *from);
    void copyFromSource();
    void revertFieldRefToSource();
    bool syncValuesWithParent();
    void updateInheritedBits();
    void setOverrideDefaults();
    void setOverrideFieldDefaults();
    bool codingDifferFromStyle() const;
    bool isLockedBitsDifferent(const Field *other) const;
    bool isInheritedBitsDifferent(const Field *other) const;

    // Setup validation.
    // The field's (or the style's) properties as HTML table rows.
    QString printFieldDetails(bool all);
    QString printStyleDetails();
    // Appends HTML table rows for the differences to the other field.
    bool isDifferent(Field *other, QString &html);

    bool isValid(QStringList &messages, bool *critical);
    bool isValidStyle(QStringList &messages, bool *critical);

    // Setup texts (src/setup).
    bool loadJSON(json_t *object, bool isStyle);
    bool saveJSON(json_t *object, int index);
    bool LoadV3(QDataStream &stream);
    void LoadTips(QTextStream &stream);
    bool saveTips(QTextStream &stream);
    bool saveSchema(QTextStream &stream, int ordinal);
    static QString getVASFormat(int min, int max, int precision);

    // Members, in the order and with the meaning of the setup; the setup
    // reader and writer use them directly, everyone else the getters above.
    unsigned int id = 0;
    unsigned int number = 0;
    unsigned int storeLen = 1;
    unsigned int displayLen = 0;
    Field_Type type = TYPE_UNKNOWN;
    EDC_Date_Imputation rounding = IMPUTE_NONE;
    unsigned int cutoffYear = 1940;
    bool required = false;
    Plate *plate = nullptr;
    QList<QRect *> rects;
    // From here on the members are this field's own values. Reading one skips the parent, and
    // writing one skips the lock rules.
    QString name;
    QString shortName;
    QString desc;
    QString prompt;
    QString format;
    QString legal;
    // The style is held twice, by name here and by pointer in style, so a change has to reach
    // both.
    QString styleName;
    // Held by value, so it is destroyed with the field, and a pointer to it must not outlive the
    // field.
    FieldCodings codings;
    unsigned char labelDigits = 0;
    QString preProc;
    QString postProc;
    QString pageBeginProc;
    QString pageEndProc;
    MapType mapType = MAP_NONE;
    int useType = 1;
    UtilityType utility = UTILITY_STANDARD;
    bool cutoffInherit = false;
    bool roundingInherit = false;
    short leftValue = 0;
    short rightValue = 0;
    unsigned short precision = 0;
    QString help;
    QString comment;
    QString units;
    int skipTo = 0;
    QString skipCond;
    int reasonLevel = 0;
    bool reasonNonBlankOnly = false;
    Hidden_Type hidden = HIDDEN_NO;
    bool constant = false;
    QString constantValue;
    bool essential = false;
    Field *style = nullptr;
    Study *study = nullptr;
    QRect crfRect;
    bool hasCrfRect = false;
    ModuleRef *moduleRef = nullptr;
    Module *module = nullptr;
    Field *sourceField = nullptr;
    // One bit per PropertyType, 0 meaning no locks. Locks on PROP_DESC and PROP_HELP give 4 + 16 =
    // 20.
    unsigned int lockedBitmap = 0;
    unsigned int inheritedBitmap = 0;

private:
    bool lockedByParent(PropertyType p) const;
    // Finds the field whose member holds the property in effect, which is this one unless a lock
    // or the inherited mark hands it to the parent.
    const Field *effectiveOwner(PropertyType p) const;
    // Chosen on a non-const field and gives write access. When the owner is a parent, a write
    // through it also shows in the other fields that take the property from that parent.
    Field *effectiveOwner(PropertyType p);
    const Field *rootStyle() const;
    void assignNewId();
};

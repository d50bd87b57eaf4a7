#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QFont;
class QPaintDevice;
class QSize;
class QTextStream;

// One watermark definition of the study: the text printed across every page
// the client prints or writes to PDF, its look, and the roles it applies to.
// Members are kept as set; the readers map values out of range to defaults.
class VXwatermark
{
public:
    explicit VXwatermark(const QString &name);

    QString getName() const { return name; }
    void setName(const QString &n) { name = n; }
    QString getDesc() const { return desc; }
    void setDesc(const QString &d) { desc = d; }
    QString getText() const { return text; }
    void setText(const QString &t) { text = t; }

    int getSize() const { return size > 0 ? size : 10; }
    void setSize(int n) { size = n > 0 ? n : 10; }

    int getR() const { return r >= 0 && r <= 255 ? r : 255; }
    int getG() const { return g >= 0 && g <= 255 ? g : 0; }
    int getB() const { return b >= 0 && b <= 255 ? b : 0; }
    void setRGB(int red, int green, int blue);
    void setRGB(const QString &colour);
    QString getRGB() const;

    int getAlpha() const { return alpha >= 0 && alpha <= 100 ? alpha : 50; }
    void setAlpha(int t) { alpha = t >= 0 && t <= 100 ? t : 127; }
    // The alpha channel of the text pen: 255 opaque, 0 invisible.
    int getA() const { return alpha >= 0 && alpha <= 100 ? (100 - alpha) * 255 / 100 : 127; }
    QColor getTextColor() const { return QColor(getR(), getG(), getB(), getA()); }
    QColor getColor() const { return QColor(getR(), getG(), getB(), 255); }

    bool isDrawBox() const { return drawBox; }
    void setDrawBox(bool on) { drawBox = on; }
    // 0 top, 1 centre (turned diagonally), 2 bottom.
    int getPosition() const { return position; }
    void setPosition(int p) { position = p >= 0 && p <= 2 ? p : 0; }

    QString getRoles() const { return roleList.join(QLatin1Char(',')); }
    void setRoles(const QString &roles);
    QStringList getRoleList() const { return roleList; }
    void setRoleList(const QStringList &roles) { roleList = roles; }
    bool exists(const QString &role) const { return roleList.contains(role); }

    QString getDecodedText() const { return decodedText.isEmpty() ? text : decodedText; }
    // False when the last decode left nothing to print (a text of only the
    // user placeholder and no login name): such a definition is no watermark.
    bool hasDecodedText() const { return !decodedText.isEmpty(); }
    // Fills in the line breaks, the user, today's date and the time.
    void decode(const QString &user);

    // The point size, at most `points`, at which the decoded text in `font`
    // drawn on `device` lies on a page of `page` pixels where the position
    // puts it: across the page at the top and bottom, along the diagonal in
    // the centre; never below 1.
    int fittedPointSize(const QFont &font, int points, const QSize &page, QPaintDevice *device) const;

    void copy(const VXwatermark *other);
    bool equal(const VXwatermark *other) const;
    QString getRecordString() const;

private:
    QString name;
    QString desc;
    QString text;
    int size = 10;
    int r = 255;
    int g = 0;
    int b = 0;
    int alpha = 50;
    bool drawBox = false;
    int position = 0;
    QStringList roleList;
    QString decodedText;
};

// The study's watermark definitions, one "|"-separated line each as the
// "vessaro/watermark" reply gives them. Owns its definitions; names are unique.
class VXwatermarkList
{
public:
    VXwatermarkList() = default;
    ~VXwatermarkList();
    VXwatermarkList(const VXwatermarkList &) = delete;
    VXwatermarkList &operator=(const VXwatermarkList &) = delete;

    bool append(VXwatermark *w);
    bool insert(int position, VXwatermark *w);
    VXwatermark *find(const QString &name) const;
    int indexOf(const QString &name) const;
    QStringList getNameList() const;
    // The first definition whose roles hold the role, or null.
    VXwatermark *findByRole(const QString &role) const;
    void clear();

    void load(QTextStream &stream);
    bool read(const QString &path);
    QByteArray data() const;
    bool save(const QString &path) const;

    bool isEmpty() const { return list.isEmpty(); }
    int size() const { return int(list.size()); }
    VXwatermark *at(int i) const { return list.at(i); }

private:
    QList<VXwatermark *> list;
};

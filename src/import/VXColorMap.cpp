// The octree colour quantiser that reduces page images to a small palette.

#include "import/VXImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The child slot of a colour at a depth: one bit of red, green and blue each.
inline int slotOf(int depth, int red, int green, int blue)
{
    const int bit = 7 - depth;
    return (((red >> bit) & 1) << 2) | (((green >> bit) & 1) << 1) | ((blue >> bit) & 1);
}

} // namespace

VXColorMap::VXColorMap() = default;

// The tree is at most nine nodes deep, so releasing it recursively is bounded.
VXColorMap::~VXColorMap() = default;

int VXColorMap::insert(int depth, int red, int green, int blue)
{
    ++passCount;
    if (depth >= 8 || pixelCount != 0) {
        redSum += red;
        greenSum += green;
        blueSum += blue;
        return pixelCount++ == 0 ? 1 : 0;
    }
    std::unique_ptr<VXColorMap> &child = children[slotOf(depth, red, green, blue)];
    if (!child)
        child = std::make_unique<VXColorMap>();
    const int added = child->insert(depth + 1, red, green, blue);
    levels = std::max(levels, child->levels + 1);
    leafCount += added;
    return added;
}

// The same colour inserted again, times over: it passes through the nodes of
// its first insertion and ends in its leaf, which is already a colour, so no
// count of colours changes and no merge can follow.
void VXColorMap::insertAgain(int times, int red, int green, int blue)
{
    VXColorMap *path[9];
    int length = 0;
    VXColorMap *node = this;
    for (int depth = 0; node; ++depth) {
        path[length++] = node;
        if (depth >= 8 || node->pixelCount != 0)
            break;
        node = node->children[slotOf(depth, red, green, blue)].get();
    }
    if (!node) {
        // Not reached after the colour's own insertion; inserting one by one
        // is always right.
        for (int i = 0; i < times; ++i)
            insert(0, red, green, blue);
        return;
    }
    for (int i = 0; i < length; ++i)
        path[i]->passCount += times;
    node->redSum += qint64(red) * times;
    node->greenSum += qint64(green) * times;
    node->blueSum += qint64(blue) * times;
    node->pixelCount += times;
}

int VXColorMap::reduce()
{
    // Walk down to the node to merge, choosing at each level the deepest
    // branch and, between equally deep ones, the one with fewer insertions
    // per colour (the lower slot on a tie); the walk is at most eight steps.
    VXColorMap *path[10];
    int depth = 0;
    VXColorMap *node = this;
    for (;;) {
        VXColorMap *chosen = nullptr;
        float chosenRatio = 0;
        for (const std::unique_ptr<VXColorMap> &child : node->children) {
            if (!child || child->levels == 0)
                continue;
            const float ratio = child->leafCount != 0 ? float(child->passCount) / float(child->leafCount) : 0.0f;
            if (!chosen || child->levels > chosen->levels || (child->levels == chosen->levels && ratio < chosenRatio)) {
                chosen = child.get();
                chosenRatio = ratio;
            }
        }
        if (!chosen || depth >= 9)
            break;
        path[depth++] = node;
        node = chosen;
    }

    int absorbed = 0;
    for (std::unique_ptr<VXColorMap> &child : node->children) {
        if (!child)
            continue;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        node->pixelCount += child->pixelCount;
        child.reset();
        ++absorbed;
    }
    node->levels = 0;
    node->leafCount = 1;

    while (depth > 0) {
        VXColorMap *parent = path[--depth];
        int deepest = 0;
        int leaves = 0;
        for (const std::unique_ptr<VXColorMap> &child : parent->children) {
            if (!child)
                continue;
            deepest = std::max(deepest, child->levels);
            leaves += child->leafCount;
        }
        parent->levels = 1 + deepest;
        parent->leafCount = leaves;
    }
    return absorbed - 1;
}

int VXColorMap::assign(QImage &image, int firstIndex)
{
    int next = firstIndex;
    if (pixelCount != 0) {
        index = next++;
        if (index >= 0 && index < 256) {
            if (index >= image.colorCount())
                image.setColorCount(index + 1);
            const quint64 count = quint64(pixelCount);
            image.setColor(index,
                qRgba(
                    int(quint64(redSum) / count), int(quint64(greenSum) / count), int(quint64(blueSum) / count), 255));
        }
        return next;
    }
    for (const std::unique_ptr<VXColorMap> &child : children)
        if (child)
            next = child->assign(image, next);
    return next;
}

int VXColorMap::map(int depth, int red, int green, int blue) const
{
    const VXColorMap *node = this;
    for (int d = depth; node->pixelCount == 0; ++d) {
        if (d >= 8)
            return 0;
        node = node->children[slotOf(d, red, green, blue)].get();
        if (!node)
            return 0;
    }
    return node->index;
}

QImage VXColorMap::convertImage(QImage image, int maxColors)
{
    if (image.isNull())
        return QImage();
    // An 8-bit palette holds 1 to 256 colours.
    maxColors = std::clamp(maxColors, 1, 256);
    // Pixels are read as QImage::pixel gives them: 32-bit pages raw, palette
    // pages through their colour table, other formats as 32-bit ARGB.
    const QImage::Format f = image.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied
        && f != QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const int W = image.width();
    const int H = image.height();
    QImage result(W, H, QImage::Format_Indexed8);
    if (result.isNull())
        return result;
    const QList<QRgb> table = image.colorTable();
    auto pixelAt = [&](const uchar *line, int x) -> QRgb {
        if (image.format() == QImage::Format_Indexed8)
            return line[x] < table.size() ? table.at(line[x]) : 0;
        return reinterpret_cast<const QRgb *>(line)[x];
    };

    // Rows the same as the one above, byte for byte.
    const size_t rowBytes = image.format() == QImage::Format_Indexed8 ? size_t(W) : size_t(W) * 4;
    std::vector<bool> sameRow(size_t(H), false);
    for (int y = 1; y < H; ++y)
        sameRow[size_t(y)] = std::memcmp(image.constScanLine(y), image.constScanLine(y - 1), rowBytes) == 0;

    // A run of one colour along a row is inserted once and then counted
    // for its other pixels, which is what inserting them one by one does.
    // A row the same as the one above holds only colours that are in the
    // tree already: it changes nothing but the counts on its colours' paths,
    // so a stretch of such rows is counted at once.
    auto forEachRun = [&](const uchar *line, auto step) {
        for (int x = 0; x < W;) {
            const QRgb c = pixelAt(line, x) & 0x00FFFFFFu;
            int end = x + 1;
            while (end < W && (pixelAt(line, end) & 0x00FFFFFFu) == c)
                ++end;
            step(c, end - x);
            x = end;
        }
    };
    auto countAgain = [&](const uchar *line, int rows) {
        forEachRun(line, [&](QRgb c, int n) { insertAgain(n * rows, qRed(c), qGreen(c), qBlue(c)); });
    };
    int repeats = 0;
    for (int y = 0; y < H; ++y) {
        if (sameRow[size_t(y)]) {
            ++repeats;
            continue;
        }
        if (repeats) {
            countAgain(image.constScanLine(y - 1), repeats);
            repeats = 0;
        }
        forEachRun(image.constScanLine(y), [&](QRgb c, int n) {
            insert(0, qRed(c), qGreen(c), qBlue(c));
            while (leafCount > maxColors)
                reduce();
            if (n > 1)
                insertAgain(n - 1, qRed(c), qGreen(c), qBlue(c));
        });
    }
    if (repeats)
        countAgain(image.constScanLine(H - 1), repeats);
    result.setColorCount(0);
    assign(result, 0);

    for (int y = 0; y < H; ++y) {
        const uchar *line = image.constScanLine(y);
        uchar *out = result.scanLine(y);
        // The same colours map to the same indices.
        if (sameRow[size_t(y)]) {
            std::memcpy(out, result.constScanLine(y - 1), size_t(W));
            continue;
        }
        QRgb lastColour = 0;
        int lastIndex = -1;
        for (int x = 0; x < W; ++x) {
            const QRgb c = pixelAt(line, x) & 0x00FFFFFFu;
            if (lastIndex < 0 || c != lastColour) {
                lastColour = c;
                lastIndex = map(0, qRed(c), qGreen(c), qBlue(c));
            }
            out[x] = uchar(lastIndex);
        }
    }
    return result;
}

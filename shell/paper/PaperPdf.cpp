#include "shell/paper/PaperPdf.h"

#include "platform/data/Value.h"

#include <QByteArray>

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>

#include <algorithm>
#include <functional>
#include <numeric>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace shell::paper {

namespace {

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Points on an A4 page (the writer's resolution is set to 72 dots per inch).
constexpr double kWidth = 595, kHeight = 842, kMargin = 40;
constexpr double kLeft = kMargin, kRight = kWidth - kMargin, kBottom = kHeight - kMargin - 18;

QFont Font(double points, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

/// The faces of the document's fonts, which measure and place texts glyph by glyph. A register
/// holds a million short texts; shaping each one (to measure it, and again to draw it) was most
/// of its cost, and the suite's Latin texts need no shaping: each character is one glyph.
class TFaces {
public:
    /// The face of `font` at its size in points (the writer draws at 72 dots per inch).
    int Of(const QFont& font) {
        const QString key = font.key();
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key)
                return static_cast<int>(i);
        QRawFont raw = QRawFont::fromFont(font);
        raw.setPixelSize(font.pointSizeF());
        keys_.push_back(key);
        faces_.push_back(raw);
        const QList<quint32> ellipsis = raw.glyphIndexesForString(QStringLiteral("…"));
        ellipsis_.push_back(ellipsis.isEmpty() ? 0 : ellipsis.front());
        return static_cast<int>(faces_.size() - 1);
    }
    const QRawFont& Face(int face) const { return faces_[static_cast<std::size_t>(face)]; }
    quint32 Ellipsis(int face) const { return ellipsis_[static_cast<std::size_t>(face)]; }

private:
    std::vector<QString> keys_;
    std::vector<QRawFont> faces_;
    std::vector<quint32> ellipsis_;
};

/// What is drawn, collected page by page first so every page can say how many there are.
struct TOp {
    enum class Kind { Text, Fill, Line } What;
    QRectF Box;
    // A text: its glyphs in one face, placed from the baseline's start at Box's top left.
    int Face = 0;
    QList<quint32> Glyphs = {};
    QList<QPointF> Positions = {};
};
using TPage = std::vector<TOp>;

/// `text` in `face` as glyphs within `width` (cut with "…" when it does not fit), their
/// positions from the start of the baseline, and the width they take.
double PlaceGlyphs(const TFaces& faces, int face, const QString& text, double width,
                   QList<quint32>& glyphs, QList<QPointF>& positions) {
    const QRawFont& raw = faces.Face(face);
    glyphs = raw.glyphIndexesForString(text);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    double total = 0;
    for (const QPointF& a : advances)
        total += a.x();
    if (total > width) {
        const quint32 dots = faces.Ellipsis(face);
        const double room = width - raw.advancesForGlyphIndexes({dots}).front().x();
        qsizetype keep = 0;
        for (total = 0; keep < advances.size() && total + advances[keep].x() <= room; ++keep)
            total += advances[keep].x();
        glyphs.resize(keep);
        glyphs.push_back(dots);
    }
    positions.clear();
    positions.reserve(glyphs.size());
    const QList<QPointF> placed = raw.advancesForGlyphIndexes(glyphs);
    double x = 0;
    for (const QPointF& a : placed) {
        positions.push_back(QPointF(x, 0));
        x += a.x();
    }
    return x;
}

class TLayout {
public:
    // Text is measured on the writer itself: the screen's metrics are for another resolution.
    /// Lays the document out, handing each page to `drawPage` as it is finished; without one it
    /// only counts the pages.
    TLayout(const plat::TPaperDocument& d, QPaintDevice* device, TFaces& faces,
            std::function<void(const TPage&, std::size_t)> drawPage = {})
        : doc_(d), device_(device), faces_(faces), drawPage_(std::move(drawPage)) {
        NewPage();
    }

    void Block(const plat::TPaperBlock& b) {
        if (b.NewPage && y_ > top_)
            NewPage();
        // A block that fits on a page is not split; one that does not starts where it is.
        const double height = BlockHeight(b);
        if (y_ + height > kBottom && height <= kBottom - top_)
            NewPage();
        if (!b.Heading.empty()) {
            const double h = LineHeight(heading_) + 4;
            EnsureRoom(h + LineHeight(text_));
            Push({TOp::Kind::Fill, QRectF(kLeft, y_, kRight - kLeft, h)});
            Text(QRectF(kLeft + 4, y_, kRight - kLeft - 8, h), Q(b.Heading), heading_);
            y_ += h + 3;
        }
        Fields(b.Fields);
        for (const plat::TPaperTable& t : b.Tables)
            Table(t);
        y_ += 8;
    }

    /// Hands over the last page; the count of pages.
    std::size_t Finish() {
        if (drawPage_)
            drawPage_(page_, count_ - 1);
        return count_;
    }

private:
    double LineHeight(const QFont& f) const { return Metrics(f).height() * 1.25; }
    QFontMetricsF Metrics(const QFont& f) const { return QFontMetricsF(f, device_); }

    double FieldsHeight(const std::vector<std::pair<std::string, std::string>>& fields) const {
        return static_cast<double>(fields.size()) * LineHeight(text_);
    }
    double TableHeight(const plat::TPaperTable& t) const {
        return (t.Caption.empty() ? 0 : LineHeight(bold_)) + LineHeight(smallBold_) +
               static_cast<double>(t.Rows.size()) * LineHeight(small_) + 6;
    }
    double BlockHeight(const plat::TPaperBlock& b) const {
        double h = b.Heading.empty() ? 0 : LineHeight(heading_) + 7;
        h += FieldsHeight(b.Fields);
        for (const plat::TPaperTable& t : b.Tables)
            h += TableHeight(t);
        return h + 8;
    }

    void NewPage() {
        if (count_ > 0 && drawPage_)
            drawPage_(page_, count_ - 1);
        page_.clear();
        ++count_;
        double y = kMargin;
        Text(QRectF(kLeft, y, kRight - kLeft, LineHeight(title_)), Q(doc_.Title), title_);
        y += LineHeight(title_);
        for (const std::string& line : doc_.HeaderLines) {
            Text(QRectF(kLeft, y, kRight - kLeft, LineHeight(text_)), Q(line), text_);
            y += LineHeight(text_);
        }
        y += 3;
        Push({TOp::Kind::Line, QRectF(kLeft, y, kRight - kLeft, 0)});
        top_ = y_ = y + 8;
    }

    void EnsureRoom(double h) {
        if (y_ + h > kBottom)
            NewPage();
    }

    void Push(TOp op) {
        if (drawPage_)
            page_.push_back(std::move(op));
    }

    void Text(QRectF box, const QString& text, const QFont& font,
              int align = Qt::AlignLeft | Qt::AlignVCenter) {
        if (!drawPage_)
            return; // counting the pages: texts take no room beyond their line
        TOp op{TOp::Kind::Text, box, faces_.Of(font)};
        const double width =
            PlaceGlyphs(faces_, op.Face, text, box.width() - 2, op.Glyphs, op.Positions);
        // Vertically centred in the box, as a line of the font; right-aligned to its right edge.
        const QRawFont& raw = faces_.Face(op.Face);
        const double baseline =
            box.top() + (box.height() - raw.ascent() - raw.descent()) / 2 + raw.ascent();
        const double left = (align & Qt::AlignRight) ? box.right() - width : box.left();
        op.Box = QRectF(left, baseline, width, 0);
        page_.push_back(std::move(op));
    }

    // One label and value a line: the names of assets, groups and operators are long.
    void Fields(const std::vector<std::pair<std::string, std::string>>& fields) {
        const double h = LineHeight(text_);
        double labels = 0;
        for (const auto& f : fields)
            labels = std::max(labels,
                              Metrics(bold_).horizontalAdvance(Q(f.first) + QStringLiteral(": ")));
        for (const auto& [label, value] : fields) {
            EnsureRoom(h);
            Text(QRectF(kLeft, y_, labels + 2, h), Q(label) + QStringLiteral(":"), bold_);
            Text(QRectF(kLeft + labels + 4, y_, kRight - kLeft - labels - 4, h), Q(value), text_);
            y_ += h;
        }
    }

    void Table(const plat::TPaperTable& t) {
        const double rowH = LineHeight(small_), headH = LineHeight(smallBold_);
        const double total = std::accumulate(t.Widths.begin(), t.Widths.end(), 0.0);
        std::vector<double> x{kLeft};
        for (std::size_t c = 0; c < t.Columns.size(); ++c) {
            const double w =
                c < t.Widths.size() && total > 0 ? t.Widths[c] / total : 1.0 / t.Columns.size();
            x.push_back(x.back() + w * (kRight - kLeft));
        }
        auto align = [&](std::size_t c) {
            return (c < t.AlignRight.size() && t.AlignRight[c] ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter;
        };
        auto header = [&] {
            Push({TOp::Kind::Fill, QRectF(kLeft, y_, kRight - kLeft, headH)});
            for (std::size_t c = 0; c < t.Columns.size(); ++c)
                Text(QRectF(x[c] + 2, y_, x[c + 1] - x[c] - 4, headH), Q(t.Columns[c]), smallBold_,
                     align(c));
            y_ += headH;
        };
        // The caption, the header and the first row go together.
        EnsureRoom((t.Caption.empty() ? 0 : headH) + headH + rowH);
        if (!t.Caption.empty()) {
            Text(QRectF(kLeft, y_, kRight - kLeft, headH), Q(t.Caption), bold_);
            y_ += headH;
        }
        header();
        for (std::size_t r = 0; r < t.Rows.size(); ++r) {
            if (y_ + rowH > kBottom) {
                NewPage();
                header();
            }
            const QFont& f = r >= t.TotalsFrom ? smallBold_ : small_;
            const auto& row = t.Rows[r];
            for (std::size_t c = 0; c < t.Columns.size() && c < row.size(); ++c)
                Text(QRectF(x[c] + 2, y_, x[c + 1] - x[c] - 4, rowH), Q(row[c]), f, align(c));
            y_ += rowH;
            Push({TOp::Kind::Line, QRectF(kLeft, y_, kRight - kLeft, 0)});
        }
        y_ += 6;
    }

    const plat::TPaperDocument& doc_;
    QPaintDevice* device_;
    TFaces& faces_;
    QFont title_ = Font(13, true), heading_ = Font(9.5, true), text_ = Font(8.5),
          bold_ = Font(8.5, true), small_ = Font(8), smallBold_ = Font(8, true);
    /// Draws a finished page (its index given); empty while only the pages are counted.
    std::function<void(const TPage&, std::size_t)> drawPage_;
    // Only the page being laid out is held: a register of thousands of pages held whole took
    // gigabytes, and the allocator slowed down with it.
    TPage page_;
    std::size_t count_ = 0;
    double y_ = 0, top_ = 0;
};

/// Qt's PDF writer takes two scratch buffers of some ten megabytes for every page it compresses
/// and frees them again. With the allocator's defaults each one is mapped afresh (or the heap
/// is trimmed and grown again), so a register of thousands of pages spent most of its time
/// faulting in and giving back memory. While a document is written, blocks of that size are
/// kept in the heap and reused; afterwards the defaults come back and the heap is trimmed.
class TScratchReuse {
public:
#if defined(__GLIBC__)
    TScratchReuse() {
        mallopt(M_MMAP_THRESHOLD, kKeep);
        mallopt(M_TRIM_THRESHOLD, 2 * kKeep);
    }
    ~TScratchReuse() {
        mallopt(M_MMAP_THRESHOLD, kDefault);
        mallopt(M_TRIM_THRESHOLD, kDefault);
        malloc_trim(0);
    }
#else
    TScratchReuse() = default;
#endif
    TScratchReuse(const TScratchReuse&) = delete;
    TScratchReuse& operator=(const TScratchReuse&) = delete;

private:
    static constexpr int kKeep = 32 << 20;     ///< the largest the allocator takes
    static constexpr int kDefault = 128 << 10; ///< the allocator's own starting values
};

} // namespace

void WritePdf(const plat::TPaperDocument& document, const QString& path) {
    const TScratchReuse scratch;
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer.setTitle(Q(document.Title));
    writer.setCreator(QStringLiteral("Zep"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw plat::EOperatorError(Q(document.WriteFailure).arg(path).toStdString());
    TFaces faces;
    // Every page says how many there are: the layout runs once to count them, then again to
    // draw each page as it is finished.
    std::size_t count = 0;
    {
        TLayout counting(document, &writer, faces);
        for (const plat::TPaperBlock& b : document.Blocks)
            counting.Block(b);
        count = counting.Finish();
    }
    const QFont footer = Font(8);
    auto draw = [&](const TPage& page, std::size_t index) {
        if (index > 0)
            writer.newPage();
        for (const TOp& op : page) {
            switch (op.What) {
            case TOp::Kind::Fill:
                painter.fillRect(op.Box, QColor(230, 230, 230));
                break;
            case TOp::Kind::Line:
                painter.setPen(QPen(QColor(160, 160, 160), 0.5));
                painter.drawLine(op.Box.topLeft(), op.Box.topRight());
                break;
            case TOp::Kind::Text: {
                painter.setPen(Qt::black);
                QGlyphRun run;
                run.setRawFont(faces.Face(op.Face));
                run.setGlyphIndexes(op.Glyphs);
                run.setPositions(op.Positions);
                painter.drawGlyphRun(op.Box.topLeft(), run);
                break;
            }
            }
        }
        painter.setPen(Qt::black);
        painter.setFont(footer);
        const QString text =
            Q(document.PageText).arg(static_cast<qulonglong>(index + 1)).arg(count);
        painter.drawText(QRectF(kLeft, kHeight - kMargin - 12, kRight - kLeft, 12),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    };
    TLayout layout(document, &writer, faces, draw);
    for (const plat::TPaperBlock& b : document.Blocks)
        layout.Block(b);
    layout.Finish();
    if (!painter.end())
        throw plat::EOperatorError(Q(document.WriteFailure).arg(path).toStdString());
}

} // namespace shell::paper

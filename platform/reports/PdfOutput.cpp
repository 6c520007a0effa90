/*
 * Writes a document's pages as a PDF, with cairo for the drawing and Pango for the shaping. Write
 * lists the pages in order and hands them to WriteSheets, which opens the file, lets cairo stream
 * its bytes there through WriteToFile, and has CairoPages paint sheet after sheet on one context.
 * CairoPages keeps its fonts and layouts for the whole run. The order at the end matters: the
 * context goes, the surface is finished, its status is read, and only then is the file committed
 * or dropped.
 */
#include "reports/PdfOutput.h"

#include "core/Exception.h"
#include "reports/PagePainter.h"
#include "reports/PrintLoop.h"
#include "reports/TextDrawing.h"
#include "reports/ValueText.h"

#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <memory>
#include <pango/pangocairo.h>
#include <vector>

namespace reports {

namespace {

constexpr double kDots = PagePainter::kReferenceDotsPerMm; // the drawing unit, as the painter's
// cairo sizes a PDF surface in points, 72 to the inch: a sheet 210 mm wide is about 595.3 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMmPerPoint = 25.4 / 72.0;

[[noreturn]] void CannotWrite(const QString& path, const QString& reason) {
    throw core::Exception(
        QStringLiteral("پرونده‌ي «%1» را نمي‌توان نوشت: %2")
            .arg(ValueText::Isolated(path), reason),
        QStringLiteral("EReportError"));
}

// A short write, or the -1 of a failed one, becomes an error status that cairo keeps in the
// surface; WriteSheets reads it there once the surface is finished.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<QSaveFile*>(closure);
    const qint64 written = file->write(reinterpret_cast<const char*>(data), length);
    return written == static_cast<qint64>(length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct ObjectDeleter {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

// Walks back from the end and takes a surrogate pair as one step: the units A, high, low come out
// as high, low, A, so the pair stays valid.
QString ReversedByCharacter(const QString& text) {
    QString reversed;
    reversed.reserve(text.size());
    for (qsizetype end = text.size(); end > 0;) {
        qsizetype start = end - 1;
        if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate()) {
            --start;
        }
        reversed += QStringView(text).mid(start, end - start);
        end = start;
    }
    return reversed;
}

void SetColor(cairo_t* cr, const QColor& color) {
    cairo_set_source_rgba(cr, color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

// Draws the pages of one document on a cairo context whose unit is the painter's reference dot.
class CairoPages {
public:
    CairoPages(const ReportDocument& document, cairo_t* cr)
        : document_(document), cr_(cr), text_(document) {
        // A context for each base direction: a layout follows its context's later changes.
        cairo_font_options_t* options = cairo_font_options_create();
        // Unhinted outlines and metrics, as the painter measures.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        for (int rtl = 0; rtl < 2; ++rtl) {
            pango_[rtl].reset(pango_font_map_create_context(fontMap_.get()));
            // Takes over the transformation the cairo context has now, so its scale must be set
            // before CairoPages is built, as WriteSheets does.
            pango_cairo_update_context(cr_, pango_[rtl].get());
            pango_cairo_context_set_font_options(pango_[rtl].get(), options);
            // Pango would otherwise round advances and offsets to whole units, and a text's width
            // could differ from its measured one.
            pango_context_set_round_glyph_positions(pango_[rtl].get(), FALSE);
            pango_context_set_base_dir(pango_[rtl].get(),
                                       rtl != 0 ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
        }
        cairo_font_options_destroy(options);
        for (const FontSpec& face : document.fonts) {
            PangoFontDescription* font = pango_font_description_new();
            pango_font_description_set_family(font, face.families.join(u',').toUtf8().constData());
            // An absolute size is in the drawing unit, not in points: 12 pt is 12 / 72 * 1200 =
            // 200 dots, times PANGO_SCALE.
            pango_font_description_set_absolute_size(font,
                                                     face.size * kMmPerPoint * kDots * PANGO_SCALE);
            pango_font_description_set_weight(font,
                                              face.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
            pango_font_description_set_style(font,
                                             face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
            fonts_.emplace_back(font);
        }
    }

    // The page number is not checked: the caller gives one that is in the document. The cairo
    // context keeps its state from one operation to the next, so each sets the colour and widths
    // it uses.
    void Paint(int page) {
        for (const DrawOp& op : document_.pages[static_cast<std::size_t>(page)]) {
            switch (op.kind) {
            case DrawOp::Kind::Line:
                cairo_set_line_width(cr_, op.penWidth * kDots);
                cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
                SetColor(cr_, op.pen);
                cairo_move_to(cr_, op.line.x1() * kDots, op.line.y1() * kDots);
                cairo_line_to(cr_, op.line.x2() * kDots, op.line.y2() * kDots);
                cairo_stroke(cr_);
                break;
            case DrawOp::Kind::Box:
                cairo_rectangle(cr_, op.rect.x() * kDots, op.rect.y() * kDots,
                                op.rect.width() * kDots, op.rect.height() * kDots);
                if (op.fill.isValid()) {
                    SetColor(cr_, op.fill);
                    // The path is kept for the border, which is stroked after the fill so that its
                    // inner half lies on top.
                    cairo_fill_preserve(cr_);
                }
                if (op.penWidth > 0.0) {
                    cairo_set_line_width(cr_, op.penWidth * kDots);
                    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
                    SetColor(cr_, op.pen);
                    cairo_stroke(cr_);
                }
                // A box with no border still has its path here; left in place, it would be drawn
                // again by the next stroke or fill.
                cairo_new_path(cr_);
                break;
            case DrawOp::Kind::Text: {
                const QString text = text_.TextOf(op);
                if (!text.isEmpty()) {
                    SetColor(cr_, document_.fonts[op.font].color);
                    DrawText(op, text);
                }
                break;
            }
            }
        }
    }

private:
    // A one-line layout, made once for each font, text and direction: the same labels, names and
    // numbers come back on every page.
    PangoLayout* Layout(int font, const QString& text, Qt::LayoutDirection direction) {
        const TextDrawing::Key key = TextDrawing::KeyOf(font, direction, text);
        if (auto found = layouts_.constFind(key); found != layouts_.constEnd()) {
            return found->get();
        }
        PangoLayout* layout = pango_layout_new(pango_[direction == Qt::RightToLeft ? 1 : 0].get());
        pango_layout_set_font_description(layout, fonts_[static_cast<std::size_t>(font)].get());
        // The direction is the operation's, set on the context; with auto-dir on, Pango would take
        // it from the text's first strong letter.
        pango_layout_set_auto_dir(layout, FALSE);
        const QByteArray utf8 = text.toUtf8();
        pango_layout_set_text(layout, utf8.constData(), static_cast<int>(utf8.size()));
        // The cache takes over the layout's only reference, so the pointer returned is borrowed
        // and stays good as long as this CairoPages. The values are shared_ptr because QHash has
        // to be able to copy them.
        return layouts_.insert(key, std::shared_ptr<PangoLayout>(layout, ObjectDeleter()))->get();
    }

    void DrawText(const DrawOp& op, const QString& text) {
        PangoLayout* layout = Layout(op.font, text, op.direction);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double width = static_cast<double>(logical.width) / PANGO_SCALE;
        const double height = static_cast<double>(logical.height) / PANGO_SCALE;
        const double baseline =
            static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        const QRectF rect(op.rect.x() * kDots, op.rect.y() * kDots, op.rect.width() * kDots,
                          op.rect.height() * kDots);
        const QPointF origin = TextDrawing::Origin(rect, op.alignment, width, height);
        // Only the first line is shown, as the layout engine has already broken the texts into
        // lines. Origin is the top left corner of the text, whereas cairo places glyphs on the
        // baseline, hence the added distance.
        ShowLine(pango_layout_get_line_readonly(layout, 0), pango_layout_get_text(layout),
                 origin.x() - static_cast<double>(logical.x) / PANGO_SCALE, origin.y() + baseline);
    }

    // Shows the glyphs run by run, each cluster of glyphs with the characters it stands for. Two
    // things are done for readers that rebuild the reading order from the glyphs' places (as
    // poppler's pdftotext does): a cluster of several characters in a right-to-left run (a
    // ligature such as lam-alef) gives its characters in the order of the page, which those
    // readers turn back; and a character without a glyph of its own (the zero-width
    // non-joiner) goes with the cluster beside it, so it is not lost.
    void ShowLine(PangoLayoutLine* line, const char* text, double x, double baseline) {
        // Runs and their glyphs come in visual order from the left, whatever their direction, so
        // one pen serves the whole line.
        double pen = x;
        for (GSList* node = line->runs; node != nullptr; node = node->next) {
            auto* run = static_cast<PangoGlyphItem*>(node->data);
            const PangoGlyphString* glyphs = run->glyphs;
            const char* runText = text + run->item->offset;
            const int runLength = run->item->length;
            const bool rtl = (run->item->analysis.level & 1) != 0;
            std::vector<cairo_glyph_t> shown;
            std::vector<cairo_text_cluster_t> clusters;
            QByteArray utf8;
            QByteArray pending; // the text of clusters without a glyph, for the next cluster
            // A cluster's characters end where the next cluster in reading order begins: the
            // clusters' starts, sorted once, give every end (a walk over the run per cluster
            // made a long line quadratic).
            std::vector<int> starts(glyphs->log_clusters,
                                    glyphs->log_clusters + glyphs->num_glyphs);
            // In a right-to-left run the starts fall from glyph to glyph: 4, 4, 2, 0 over 6 bytes
            // sorts to 0, 2, 4, so the cluster at 2 ends at 4 and the one at 4 ends with the run,
            // at 6.
            std::sort(starts.begin(), starts.end());
            starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
            int i = 0;
            while (i < glyphs->num_glyphs) {
                const int start = glyphs->log_clusters[i];
                const auto next = std::upper_bound(starts.begin(), starts.end(), start);
                const int end = next != starts.end() ? *next : runLength;
                const std::size_t before = shown.size();
                for (; i < glyphs->num_glyphs && glyphs->log_clusters[i] == start; ++i) {
                    const PangoGlyphInfo& info = glyphs->glyphs[i];
                    // An empty glyph, or a character the font cannot show, draws nothing here, but
                    // its width still moves the pen below, so what follows keeps its place.
                    if (info.glyph != PANGO_GLYPH_EMPTY &&
                        (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0) {
                        shown.push_back(cairo_glyph_t{
                            info.glyph,
                            pen + static_cast<double>(info.geometry.x_offset) / PANGO_SCALE,
                            baseline + static_cast<double>(info.geometry.y_offset) / PANGO_SCALE});
                    }
                    pen += static_cast<double>(info.geometry.width) / PANGO_SCALE;
                }
                QString characters = QString::fromUtf8(runText + start, end - start);
                if (rtl && characters.size() > 1) {
                    // By character, not by UTF-16 unit: a character outside the Basic
                    // Multilingual Plane stays one.
                    characters = ReversedByCharacter(characters);
                }
                const QByteArray own = characters.toUtf8();
                // cairo needs the clusters' byte and glyph counts to add up to the whole text and
                // glyph array. With a 2-byte letter, a 3-byte non-joiner and another 2-byte
                // letter, the first cluster grows to 5 bytes and the next has 2; when the
                // non-joiner comes first, it waits in pending and opens the next cluster.
                if (shown.size() == before) {
                    if (clusters.empty()) {
                        pending += own;
                    } else {
                        utf8 += own;
                        clusters.back().num_bytes += static_cast<int>(own.size());
                    }
                    continue;
                }
                const QByteArray bytes = pending + own;
                pending.clear();
                utf8 += bytes;
                clusters.push_back(cairo_text_cluster_t{static_cast<int>(bytes.size()),
                                                        static_cast<int>(shown.size() - before)});
            }
            if (shown.empty()) {
                continue;
            }
            // Glyph numbers mean something only in the font that shaped them, and Pango may take a
            // fallback font for part of a line, so the font is set for each run.
            cairo_set_scaled_font(cr_,
                                  pango_cairo_font_get_scaled_font(
                                      reinterpret_cast<PangoCairoFont*>(run->item->analysis.font)));
            // No backward flag: text and clusters were gathered in the order of the glyphs, in
            // right-to-left runs too.
            cairo_show_text_glyphs(cr_, utf8.constData(), static_cast<int>(utf8.size()),
                                   shown.data(), static_cast<int>(shown.size()), clusters.data(),
                                   static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
        }
    }

    const ReportDocument& document_;
    cairo_t* cr_;
    TextDrawing text_;
    // A font map of the run's own rather than Pango's process-wide default, so that the fonts
    // and matches it caches go with the run instead of staying for the life of the program.
    std::unique_ptr<PangoFontMap, ObjectDeleter> fontMap_{pango_cairo_font_map_new()};
    // Index 0 is left to right, 1 right to left.
    std::unique_ptr<PangoContext, ObjectDeleter> pango_[2];
    std::vector<std::unique_ptr<PangoFontDescription, FontDeleter>> fonts_;
    QHash<TextDrawing::Key, std::shared_ptr<PangoLayout>> layouts_;
};

} // namespace

bool PdfOutput::Write(const ReportDocument& document, const QString& path,
                      const Progress& progress) {
    std::vector<int> sheets(static_cast<std::size_t>(document.PageCount()));
    for (std::size_t page = 0; page < sheets.size(); ++page) {
        sheets[page] = static_cast<int>(page);
    }
    return WriteSheets(document, sheets, path, progress);
}

// Sheets may repeat or skip pages and come in any order; PrintLoop::kBlankPage leaves a sheet
// empty, and any other number must be a page of the document. Returns false when progress stopped
// it and raises when the file cannot be written.
bool PdfOutput::WriteSheets(const ReportDocument& document, const std::vector<int>& sheets,
                            const QString& path, const Progress& progress) {
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a stopped
    // run leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        CannotWrite(path, file.errorString());
    }
    bool stopped = false;
    {
        const QSizeF size = document.pageSize * kPointsPerMm;
        // Made after the file and so destroyed before it, also when an exception passes through:
        // cairo may write through the callback until the surface is gone.
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_pdf_surface_create_for_stream(WriteToFile, &file, size.width(), size.height()));
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                       document.title.toUtf8().constData());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                       "UnitSelection report engine");
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        // From here on a unit is a reference dot: 72 / 1200 = 0.06 points.
        cairo_scale(cr.get(), kPointsPerMm / kDots, kPointsPerMm / kDots);
        {
            CairoPages pages(document, cr.get());
            const int count = static_cast<int>(sheets.size());
            for (int sheet = 0; sheet < count && !stopped; ++sheet) {
                if (const int page = sheets[static_cast<std::size_t>(sheet)];
                    page != PrintLoop::kBlankPage) {
                    pages.Paint(page);
                }
                cairo_show_page(cr.get());
                // Asked after each sheet, the last included: a false answer even then drops the
                // whole file. With no callback the loop runs to its end.
                stopped = progress && !progress(sheet + 1, count);
            }
        }
        cr.reset();
        // Finishing writes the rest of the PDF through WriteToFile, so the status is complete only
        // after it, and the commit below must come later.
        cairo_surface_finish(surface.get());
        const cairo_status_t status = cairo_surface_status(surface.get());
        if (status != CAIRO_STATUS_SUCCESS && !stopped) {
            file.cancelWriting();
            CannotWrite(path, file.error() != QFileDevice::NoError
                                  ? file.errorString()
                                  : QString::fromUtf8(cairo_status_to_string(status)));
        }
    }
    if (stopped) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        CannotWrite(path, file.errorString());
    }
    return true;
}

} // namespace reports

#include "engine/detail/SvgRaster.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace eng::detail {

const char* const kSpriteFileExtension = ".svg";

namespace {

struct HandleDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, HandleDeleter>;

HandlePtr parse(const std::string& svg, const std::string& path, std::string* error) {
    GInputStream* stream =
        g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr);
    GFile* base = g_file_new_for_path(path.c_str());
    GError* err = nullptr;
    RsvgHandle* h =
        rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &err);
    g_object_unref(base);
    g_object_unref(stream);
    if (!h && error) {
        *error = err && err->message ? err->message : "not an SVG file";
        // One line on stderr, whatever the parser wrote.
        for (char& c : *error)
            if (c == '\n' || c == '\r') c = ' ';
        while (!error->empty() && error->back() == ' ') error->pop_back();
    }
    if (err) g_error_free(err);
    return HandlePtr(h);
}

bool intrinsicSize(RsvgHandle* h, Vec2& size) {
    double w = 0, hh = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh) && w > 0 && hh > 0) {
        size = {static_cast<float>(w), static_cast<float>(hh)};
        return true;
    }
    gboolean hasW = false, hasH = false, hasBox = false;
    RsvgLength lw{}, lh{};
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    if (hasBox && box.width > 0 && box.height > 0) {
        size = {static_cast<float>(box.width), static_cast<float>(box.height)};
        return true;
    }
    return false;
}

// Rows from `top` on of the picture drawn w x h, into a buffer `rows` high.
bool drawInto(RsvgHandle* handle, Vec2 size, int w, int h, uint32_t* out, int top = 0,
              int rows = 0) {
    if (rows <= 0) rows = h;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(out), CAIRO_FORMAT_ARGB32, w, rows, w * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    if (top) cairo_translate(cr, 0, -top);
    // Stretch to exactly w x h: a sprite drawn at another aspect fills its rectangle.
    double pw = size.x, ph = size.y;
    cairo_scale(cr, w / pw, h / ph);
    RsvgRectangle viewport{0, 0, pw, ph};
    GError* err = nullptr;
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
    if (err) g_error_free(err);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return ok;
}

// The last pictures parsed, kept for the next size of the same one: an animation that
// grows or shrinks a picture rasterises it at several sizes in a row, and parsing cost
// twice the drawing. One lock covers the list and the drawing (a handle draws on one
// thread at a time).
class ParsedPictures {
  public:
    template <class Draw>
    bool with(const std::string& svg, const std::string& path, Draw draw) {
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t key = std::hash<std::string_view>{}(svg);
        auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) {
            return k.key == key && k.size == svg.size() && k.path == path;
        });
        if (it == kept_.end()) {
            HandlePtr h = parse(svg, path, nullptr);
            if (!h) return false;
            if (kept_.size() >= kKept) kept_.pop_back();
            kept_.push_front({key, svg.size(), path, std::move(h)});
        } else if (it != kept_.begin()) {
            kept_.splice(kept_.begin(), kept_, it);
        }
        return draw(kept_.front().handle.get());
    }

  private:
    static constexpr size_t kKept = 12;
    struct Kept {
        size_t key, size;
        std::string path;
        HandlePtr handle;
    };
    std::mutex mutex_;
    std::list<Kept> kept_;
};

ParsedPictures& parsedPictures() {
    static ParsedPictures parsed;
    return parsed;
}

}  // namespace

bool svgMeasure(const std::string& svg, const std::string& path, Vec2& size, std::string* why) {
    HandlePtr h = parse(svg, path, why);
    if (!h) return false;
    intrinsicSize(h.get(), size);
    return true;
}

bool svgRasterize(const std::string& svg, const std::string& path, Vec2 size, int w, int h,
                  uint32_t* out) {
    return parsedPictures().with(
        svg, path, [&](RsvgHandle* handle) { return drawInto(handle, size, w, h, out); });
}

bool svgRasterizeColumns(const std::string& svg, const std::string& path, Vec2 size, int w, int h,
                         const ColumnSpan* spans, int count) {
    // Drawn a strip of full rows at a time: cairo draws the curves of a picture cut at its
    // sides a little differently (by up to 14 levels at a corner), not those cut at its top
    // and bottom.
    constexpr int kStripRows = 128;
    std::vector<uint32_t> strip;
    return parsedPictures().with(svg, path, [&](RsvgHandle* handle) {
        for (int top = 0; top < h; top += kStripRows) {
            const int rows = std::min(kStripRows, h - top);
            strip.assign(static_cast<size_t>(w) * rows, 0u);
            if (!drawInto(handle, size, w, h, strip.data(), top, rows)) return false;
            for (int i = 0; i < count; ++i) {
                const ColumnSpan& s = spans[i];
                for (int y = 0; y < rows; ++y)
                    std::copy_n(strip.data() + static_cast<size_t>(y) * w + s.first, s.columns,
                                s.out + static_cast<size_t>(top + y) * s.columns);
            }
        }
        return true;
    });
}

}  // namespace eng::detail

#include "review.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace art {

namespace {

void checkerboard(cairo_t* cr, double x, double y, double w, double h, double cell) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.82, 0.82, 0.84);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.62, 0.62, 0.66);
    for (int r = 0; r * cell < h; ++r)
        for (int c = (r % 2); c * cell < w; c += 2) cairo_rectangle(cr, x + c * cell, y + r * cell, cell, cell);
    cairo_fill(cr);
    cairo_restore(cr);
}

Image tinted(const Image& src, double k) {
    Image out(src.width(), src.height());
    {
        Pen cr(out);
        cairo_set_source_surface(cr, src.surface(), 0, 0);
        cairo_paint(cr);
    }
    cairo_surface_t* s = out.surface();
    cairo_surface_flush(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < out.height(); ++y) {
        auto* px = reinterpret_cast<uint32_t*>(d + y * stride);
        for (int x = 0; x < out.width(); ++x) {
            uint32_t v = px[x], a = v & 0xff000000u;
            uint32_t r = static_cast<uint32_t>(((v >> 16) & 0xff) * k),
                     g = static_cast<uint32_t>(((v >> 8) & 0xff) * k), b = static_cast<uint32_t>((v & 0xff) * k);
            px[x] = a | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return out;
}

Image cropped(const Image& src, int w) {
    Image out(std::max(1, w), src.height());
    Pen cr(out);
    cairo_set_source_surface(cr, src.surface(), 0, 0);
    cairo_paint(cr);
    return out;
}

// Where a node's own space lies on the screen: local (x, y) -> (ox + sx x, oy + sy y), y up.
struct Frame {
    double ox = 0, oy = 0, sx = 1, sy = 1;
};

class Screen {
public:
    explicit Screen(const Library& lib) : lib_(lib), img_(480, 800) {}

    Frame put(const std::string& name, Frame p, double x, double y, double ax = 0.5, double ay = 0.5, double sx = 1,
              double sy = 1, double alpha = 1) {
        return paint(lib_.at(name), p, x, y, ax, ay, sx, sy, alpha);
    }
    Frame putGrey(const std::string& name, Frame p, double x, double y, double s) {
        Image t = tinted(lib_.at(name), 166 / 255.0);
        return paint(t, p, x, y, 0.5, 0.5, s, s, 1);
    }
    Frame putCropped(const std::string& name, Frame p, double x, double y, int width) {
        Image c = cropped(lib_.at(name), width);
        return paint(c, p, x, y, 0, 0, 1, 1, 1);
    }
    // A bitmap-number label from the 26 x 34 cells of the digit strip.
    Frame number(const std::string& text, Frame p, double x, double y, double ax, double ay, double sx, double sy) {
        const Image& strip = lib_.at("images/number.png");
        Image label(26 * static_cast<int>(text.size()), 34);
        {
            Pen cr(label);
            for (size_t i = 0; i < text.size(); ++i) {
                const int cell = text[i] - '.';
                cairo_save(cr);
                cairo_rectangle(cr, 26.0 * i, 0, 26, 34);
                cairo_clip(cr);
                cairo_set_source_surface(cr, strip.surface(), 26.0 * (static_cast<int>(i) - cell), 0);
                cairo_paint(cr);
                cairo_restore(cr);
            }
        }
        return paint(label, p, x, y, ax, ay, sx, sy, 1);
    }
    void text(const std::string& s, double x, double y, double px, Rgb colour) {
        Pen cr(img_);
        TextStyle st;
        st.px = px;
        st.bold = false;
        st.top = st.bottom = colour;
        st.shadow = 0;
        drawText(cr, s, x, 800 - y, st);
    }
    void dim(double alpha) {
        Pen cr(img_);
        cairo_set_source_rgba(cr, 0, 0, 0, alpha);
        cairo_paint(cr);
    }
    void save(const std::string& path) const { img_.save(path); }

private:
    Frame paint(const Image& im, Frame p, double x, double y, double ax, double ay, double sx, double sy,
                double alpha) {
        Frame f;
        f.sx = p.sx * sx;
        f.sy = p.sy * sy;
        f.ox = p.ox + p.sx * (x - ax * im.width() * sx);
        f.oy = p.oy + p.sy * (y - ay * im.height() * sy);
        Pen cr(img_);
        cairo_translate(cr, f.ox, 800 - (f.oy + im.height() * f.sy));
        cairo_scale(cr, f.sx, f.sy);
        cairo_set_source_surface(cr, im.surface(), 0, 0);
        cairo_paint_with_alpha(cr, alpha);
        return f;
    }

    const Library& lib_;
    Image img_;
};

const Frame kRoot{};

void gameScreen(Screen& s, bool effects) {
    s.put("images/games/bj.png", kRoot, 0, 0, 0, 0);
    s.put("images/games/tiaojian.png", kRoot, 240, 745);
    s.put("images/games/wan.png", kRoot, 0, 80, 0, 0);
    s.put("images/games/stop1.png", kRoot, 420, 615);
    Frame bar = s.put("images/games/jindubj.png", kRoot, 200, 615);
    s.putCropped("images/games/jindu.png", bar, 0, 0, effects ? 230 : 336);
    s.number("12", kRoot, 62, 750, 0.5, 0.5, 0.8, 0.8);
    s.number("5300", kRoot, 260, 750, 0.5, 0.5, 0.8, 0.8);
    s.number("2680", kRoot, 378, 750, 0, 0.5, 0.8, 0.8);
    const char* counts[] = {"3", "10", "0", "2"};
    for (int i = 0; i < 4; ++i) {
        Frame b = s.put("images/games/daoju_" + std::to_string(i + 1) + ".png", kRoot, 80 + 100 * i, 45);
        s.number(counts[i], b, 0.85 * 76, 0.18 * 76, 0, 0.5, 0.7, 0.7);
    }
    s.put("images/games/ShangChange_btn.png", kRoot, 140, 680);
    s.number("120", kRoot, 135, 680, 0.5, 0.5, 0.7, 0.7);
    if (effects) s.text("点击需要炸毁的糖果!!!", 240, 570, 22, {1, 1, 0});
    const double cell = 480.0 / 7;
    uint32_t dice = 12345;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            dice = dice * 1103515245u + 12345u;
            int kind = static_cast<int>((dice >> 16) % 5);
            std::string name = "images/t0" + std::to_string(kind + 1) + ".png";
            if (r == 2 && c == 3) name = "images/dt10" + std::to_string(kind + 1) + ".png";
            if (r == 4 && c == 1) name = "images/dt20" + std::to_string(kind + 1) + ".png";
            if (r == 5 && c == 5) name = "images/dt30" + std::to_string(kind + 1) + ".png";
            if (r == 1 && c == 6) name = "images/dt900.png";
            const double x = cell / 2 + cell * c, y = 800.0 / 7 + cell * (6 - r);
            if (effects && r == 3 && c == 2) {
                s.put("images/games/tt003.png", kRoot, x, y);
                continue;
            }
            Frame f = s.put(name, kRoot, x, y, 0.5, 0.5, 0.8, 0.8);
            if (effects && r == 5 && c <= 2) s.put("images/paopao.png", f, 50, 50, 0.5, 0.5, 1.5, 1.5);
        }
    if (effects) s.number(":60", kRoot, cell * 2.5, 800.0 / 7 + cell * 3 + 15, 0.5, 0.5, 0.8, 1);
}

void titleScreen(Screen& s) {
    s.put("images/insert/main.png", kRoot, 0, 0, 0, 0);
    s.put("images/insert/TeXiao_1.png", kRoot, 251, 640);
    s.put("images/insert/title.png", kRoot, 240, 600);
    s.put("images/insert/TeXiao_2.png", kRoot, 260, 680);
    s.put("images/insert/GameGuide_1.png", kRoot, 50, 50);
    s.put("images/insert/play.png", kRoot, 240, 350);
    s.put("images/insert/musicon.png", kRoot, 350, 50);
    s.put("images/insert/listenon.png", kRoot, 430, 50);
}

void mapScreen(Screen& s) {
    Frame page = s.put("images/level/bj.png", kRoot, 0, 0, 0, 0);
    for (int k = 0; k < 25; ++k) {
        const int n = k + 1;
        const double x = 70 + 83 * (k % 5), y = 550 - 90 * (k / 5);
        if (n <= 8) {
            s.put("images/level/Guan_1.png", page, x, y);
            s.number(std::to_string(n), page, x, y + 10, 0.5, 0.5, 1, 1);
            if (n <= 7) s.put("images/level/xing_" + std::to_string(1 + n % 3) + ".png", page, x, y - 15);
        } else {
            s.put("images/level/Guan_2.png", page, x, y);
        }
    }
    s.put("images/level/back_1.png", kRoot, 96, 688, 0.5, 0);
    s.put("images/Shop/ShangCheng.png", kRoot, 0.88 * 480, 40, 0.5, 0);
    s.text("左右滑动更换关卡页!!!", 240, 120, 24, {0, 1, 0});
}

void dialogCover(Screen& s) {
    s.put("images/tankuang/mu.png", kRoot, 0, 0, 0, 0);
    s.put("images/tankuang/mu.png", kRoot, 0, 0, 0, 0, 1, 1, 130 / 255.0);
}

}  // namespace

void writeContactSheet(const Library& lib, const std::string& path) {
    const int cols = 7, cellW = 210, thumb = 190, labelH = 40;
    const int rows = static_cast<int>((lib.size() + cols - 1) / cols);
    Image sheet(cols * cellW, rows * (thumb + labelH) + 10);
    Pen cr(sheet);
    cairo_set_source_rgb(cr, 0.97, 0.96, 0.95);
    cairo_paint(cr);
    TextStyle st;
    st.family = "Liberation Sans";
    st.px = 12;
    st.bold = false;
    st.top = st.bottom = {0.15, 0.15, 0.2};
    st.shadow = 0;
    st.maxWidth = cellW - 8;
    int i = 0;
    for (const auto& [name, img] : lib) {
        const double x0 = (i % cols) * cellW + (cellW - thumb) / 2.0, y0 = (i / cols) * (thumb + labelH) + 10;
        const double k =
            std::min({1.0, thumb / static_cast<double>(img.width()), thumb / static_cast<double>(img.height())});
        const double w = img.width() * k, h = img.height() * k;
        const double x = x0 + (thumb - w) / 2, y = y0 + (thumb - h) / 2;
        checkerboard(cr, x, y, w, h, 8);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, img.surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        const std::string shortName = name.substr(name.find('/') + 1);
        drawText(cr, shortName, x0 + thumb / 2.0, y0 + thumb + 11, st);
        drawText(cr, std::to_string(img.width()) + " x " + std::to_string(img.height()), x0 + thumb / 2.0,
                 y0 + thumb + 27, st);
        ++i;
    }
    sheet.save(path);
}

void writeMockScreens(const Library& lib, const std::string& dir) {
    {
        Screen s(lib);
        gameScreen(s, true);
        s.save(dir + "/mock-game.png");
    }
    {
        Screen s(lib);
        gameScreen(s, false);
        s.put("images/games/ready.png", kRoot, 240, 420, 0.5, 0.5, 1.2, 1.2);
        s.put("images/games/winner.png", kRoot, 240, 250, 0.5, 0.5, 1.4, 1.4);
        s.save(dir + "/mock-game-start.png");
    }
    {
        Screen s(lib);
        gameScreen(s, false);
        s.put("images/tankuang/mu.png", kRoot, 0, 0, 0, 0);
        Frame p = s.put("images/tankuang/stop.png", kRoot, 240, 400);
        s.put("images/tankuang/goto_1.png", p, 230, 190);
        s.put("images/tankuang/end_1.png", p, 230, 100);
        s.put("images/tankuang/music.png", p, 180, 280);
        s.put("images/tankuang/button.png", p, 300, 280);
        s.save(dir + "/mock-pause.png");
    }
    {
        Screen s(lib);
        mapScreen(s);
        dialogCover(s);
        Frame p = s.put("images/tankuang/xun.png", kRoot, 240, 400);
        s.put("images/tankuang/xing.png", p, 240, 330, 0.5, 0.5, 0.7, 0.7);
        s.put("images/tankuang/xing.png", p, 160, 320, 0.5, 0.5, 0.7, 0.7);
        s.putGrey("images/tankuang/xing.png", p, 320, 320, 0.7);
        s.put("images/tankuang/start_1.png", p, 230, 80);
        const double slots[] = {100, 180, 265, 340};
        const char* icons[] = {"heng", "shu", "shi", "tong"};
        for (int i = 0; i < 4; ++i) {
            Frame slot = s.put("images/tankuang/kong.png", p, slots[i], 180);
            if (i < 3) s.put(std::string("images/tankuang/") + icons[i] + ".png", slot, 31.5, 17.5);
        }
        s.put("images/tankuang/btn_close_1.png", p, 390, 390);
        s.number("12", p, 280, 385, 0.5, 0.5, 1.8, 1.8);
        s.number("5300", p, 300, 300, 0.5, 1, 0.7, 0.7);
        s.save(dir + "/mock-intro.png");
    }
    {
        Screen s(lib);
        gameScreen(s, false);
        dialogCover(s);
        Frame p = s.put("images/tankuang/win.png", kRoot, 240, 400);
        s.put("images/tankuang/xing.png", p, 190, 165, 0.5, 0.5, 1.1, 1.1);
        s.put("images/tankuang/xing.png", p, 82, 150, 0.5, 0.5, 0.92, 0.92);
        s.put("images/tankuang/xing.png", p, 300, 150, 0.5, 0.5, 0.92, 0.92);
        s.put("images/tankuang/over.png", p, 240, 300);
        Frame frame = s.put("images/tankuang/num.png", p, 250, 230);
        s.put("images/tankuang/btn_menu.png", p, 75, 0, 0.5, 0.5, 1.2, 1.2);
        s.put("images/tankuang/btn_agen.png", p, 185, 0, 0.5, 0.5, 1.2, 1.2);
        s.put("images/tankuang/btn_next.png", p, 300, 0, 0.5, 0.5, 1.2, 1.2);
        s.number("12680", frame, 70, -131, 0, 0.5, 1.2, 1.2);
        s.save(dir + "/mock-win.png");
    }
    {
        Screen s(lib);
        gameScreen(s, false);
        dialogCover(s);
        Frame p = s.put("images/tankuang/shibai.png", kRoot, 240, 400);
        Frame frame = s.put("images/tankuang/off.png", p, 240, 330);
        s.put("images/tankuang/agen_1.png", p, 220, 180);
        s.put("images/tankuang/end_1.png", p, 220, 90);
        s.number("5300", frame, 190, 12, 0.5, 0.5, 1, 1);
        s.save(dir + "/mock-lose.png");
    }
    {
        Screen s(lib);
        titleScreen(s);
        s.save(dir + "/mock-title.png");
    }
    {
        Screen s(lib);
        titleScreen(s);
        s.put("images/XinShou.png", kRoot, 240, 400);
        s.save(dir + "/mock-guide.png");
    }
    {
        Screen s(lib);
        mapScreen(s);
        s.save(dir + "/mock-map.png");
    }
    {
        Screen s(lib);
        mapScreen(s);
        s.dim(160 / 255.0);
        const Image& board = lib.at("images/Shop/Shop.png");
        const double W = board.width(), H = board.height();
        Frame b = s.put("images/Shop/Shop.png", kRoot, 240, 400);
        s.put("images/tankuang/btn_close_1.png", b, 0.9 * W, 0.92 * H);
        for (double f : {0.59, 0.45, 0.336, 0.215, 0.09}) s.put("images/Shop/buy_btn_1.png", b, 0.76 * W, f * H);
        s.save(dir + "/mock-shop.png");
    }
    for (int page = 1; page <= 2; ++page) {
        Screen s(lib);
        gameScreen(s, false);
        s.put("images/games/DaoJuTiShi_" + std::to_string(page) + ".png", kRoot, 240, 400);
        s.save(dir + "/mock-tutorial-" + std::to_string(page) + ".png");
    }
}

}  // namespace art

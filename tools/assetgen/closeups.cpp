// The close-ups shown over a room: a letter or a note, the dial lock of the workshop door,
// the diary, and the fishing game's pond seen from above with its fish.
#include "assetgen/rooms.h"
#include "assetgen/story.h"

namespace assetgen {

namespace {

// A sheet of paper over the darkened room, ruled: the text (left-aligned from y 96, one line
// every 36 pixels) sits on the rules. It ends above the HUD bar.
constexpr int kTextTop = 96, kLineStep = 36, kBaseline = 23;

Canvas Dimmed() { return Canvas(800, 600, Rgba{20, 15, 10, 220}); }

}  // namespace

void DrawCloseUps(fs::path const& assets, fs::path const& sources) {
    Canvas letter = Dimmed();
    letter.Rect(150, 30, 650, 494, kPaper);
    letter.Frame(150, 30, 650, 494, 8, Rgba{190, 160, 110, 255});
    for (int y = kTextTop + kBaseline + 2; y < 470; y += kLineStep) letter.Rect(190, y, 610, y + 2, Rgba{210, 190, 150, 255});
    letter.Circle(580, 440, 26, Rgba{180, 30, 30, 255});  // the seal
    letter.Circle(580, 440, 17, Rgba{150, 20, 20, 255});
    Save(letter, assets / "quest/letter/letter_bg.png");

    // The lock: a brass plate with three dial windows (the digits are written by lock.lua at
    // x 250, 370 and 490, y 200..290) and a handle below.
    Canvas lock = Dimmed();
    Box(lock, 180, 60, 620, 480, kBrass, kOutline, 5);
    Box(lock, 196, 76, 604, 464, Shade(kBrass, 0.85f), Shade(kBrass, 0.6f), 3);
    for (int i = 0; i < 3; ++i) {
        int x = 230 + i * 120;
        Box(lock, x, 190, x + 100, 300, Rgba{250, 245, 230, 255}, kOutline, 4);
        lock.Polygon({float(x + 30), 180, float(x + 70), 180, float(x + 50), 160}, kOutline);  // turn up
        lock.Polygon({float(x + 30), 310, float(x + 70), 310, float(x + 50), 330}, kOutline);  // turn down
    }
    Box(lock, 340, 370, 460, 420, Shade(kBrass, 0.7f), kOutline, 3);  // the handle
    for (int x : {210, 580}) Blob(lock, float(x), 100, 8, 8, Shade(kBrass, 0.6f), kOutline, 2);
    Save(lock, assets / "quest/lock/lock_bg.png");

    // The diary: an open book, two pages ruled every 24 rows from row 96 (diary.lua writes the
    // entries on the rules, a line of text to each).
    Canvas diary = Dimmed();
    Box(diary, 70, 40, 730, 490, Rgba{110, 50, 60, 255}, kOutline, 4);
    Box(diary, 86, 52, 398, 478, Rgba{250, 240, 215, 255}, Rgba{200, 180, 140, 255}, 2);
    Box(diary, 402, 52, 714, 478, Rgba{250, 240, 215, 255}, Rgba{200, 180, 140, 255}, 2);
    diary.Rect(396, 52, 404, 478, Rgba{170, 150, 110, 255});
    for (int y = 96; y < 470; y += 24)
        for (int x : {104, 420}) diary.Rect(x, y, x + 276, y + 1, Rgba{220, 205, 175, 255});
    Save(diary, assets / "quest/diary/diary_bg.png");

    // The fishing game: the pond from above, lily pads, the float in the middle.
    Canvas pond(800, 600);
    pond.VGradient(0, 0, 800, 600, Rgba{60, 120, 160, 255}, Rgba{30, 70, 110, 255});
    for (int i = 0; i < 60; ++i)
        pond.Ellipse(float(Hash(i, 1) % 800), float(Hash(i, 2) % 500), 30, 3, Rgba{140, 190, 220, 60});
    for (int i = 0; i < 9; ++i) {
        float x = float(Hash(i, 3) % 760 + 20), y = float(Hash(i, 4) % 440 + 20);
        if (std::abs(x - 400) < 120 && std::abs(y - 250) < 100) continue;
        Blob(pond, x, y, 34, 28, Rgba{70, 150, 70, 255}, kOutline);
        pond.Polygon({x, y, x + 34, y - 8, x + 34, y + 6}, Rgba{50, 100, 140, 255});
    }
    Box(pond, 0, 0, 800, 56, Rgba{60, 35, 70, 230}, Rgba{200, 150, 210, 255}, 3);  // the score line
    Save(pond, assets / "quest/fishing/fishing_bg.png");
    auto fish = [](Rgba body) {
        Canvas f(70, 30);
        f.Polygon({4, 2, 18, 15, 4, 28}, kOutline);
        f.Polygon({7, 6, 16, 15, 7, 24}, Shade(body, 0.85f));
        Blob(f, 40, 15, 26, 11, body, kOutline);
        f.Circle(56, 12, 2.5f, kOutline);
        return f;
    };
    Save(fish(Rgba{200, 160, 120, 255}), assets / "quest/fishing/fish.png");
    Save(fish(Rgba{250, 190, 40, 255}), assets / "quest/fishing/fish_gold.png");
    Canvas boot(60, 50);
    Box(boot, 10, 0, 34, 36, Rgba{80, 60, 40, 255}, kOutline, 2);
    Box(boot, 10, 30, 58, 48, Rgba{80, 60, 40, 255}, kOutline, 2);
    Save(boot, assets / "quest/fishing/boot.png");
    Canvas bob(40, 60);
    Line(bob, 20, 0, 20, 24, 1.5f, Rgba{230, 230, 230, 255});
    Blob(bob, 20, 34, 12, 12, Rgba{250, 250, 245, 255}, kOutline);
    bob.Ellipse(20, 29, 11, 6, Rgba{230, 50, 40, 255});
    bob.Ellipse(20, 50, 20, 5, Rgba{160, 200, 230, 120});
    Save(bob, assets / "quest/fishing/float.png");
    Canvas glint(40, 40);
    Blob(glint, 20, 20, 10, 12, Rgba{220, 220, 230, 255}, kOutline);
    glint.Circle(16, 14, 3, Rgba{255, 255, 255, 255});
    Save(glint, assets / "quest/fishing/thimble.png");
    WriteText(sources / "quest/letter/letter.txt", "# a close-up has no floor\nv 0 0\nv 1 0\nv 0 1\nt 0 1 2\n");
    for (char const* name : {"lock/lock", "diary/diary", "fishing/fishing"})
        WriteText(sources / "quest" / (std::string(name) + ".txt"), "# a close-up has no floor\nv 0 0\nv 1 0\nv 0 1\nt 0 1 2\n");
    // The HUD's diary button: a round slot and the book on it (the book pulses with news).
    Canvas slot(60, 60), book(60, 60);
    slot.Circle(30, 30, 28, Rgba{230, 200, 240, 255});
    slot.Circle(30, 30, 24, Rgba{60, 35, 70, 255});
    Box(book, 14, 14, 46, 48, Rgba{170, 70, 80, 255}, kOutline, 2);
    book.Rect(18, 16, 20, 46, Rgba{250, 240, 215, 255});
    for (int y = 22; y < 42; y += 6) book.Rect(24, y, 40, y + 2, Rgba{250, 220, 120, 255});
    Save(slot, assets / "quest/hud/diary_slot.png");
    Save(book, assets / "quest/hud/diary.png");
    // The particles' pictures: a soft puff, a dot, a firefly's light, a bee and a leaf.
    Canvas puff(32, 32), dot(12, 12), firefly(32, 32), bee(14, 10), leaf(16, 12);
    for (int r = 15; r > 0; --r) puff.Circle(16, 16, float(r), Rgba{255, 255, 255, uint8_t(30 + (15 - r) * 8)});
    dot.Circle(6, 6, 5, Rgba{255, 255, 255, 120});
    dot.Circle(6, 6, 3, Rgba{255, 255, 255, 255});
    for (int r = 15; r > 2; --r) firefly.Circle(16, 16, float(r), Rgba{255, 255, 255, uint8_t(4 + (15 - r) * 2)});
    firefly.Circle(16, 16, 2.5f, Rgba{255, 255, 255, 255});
    bee.Ellipse(7, 6, 6, 4, Rgba{240, 200, 40, 255});
    bee.Rect(6, 2, 8, 10, kOutline);
    bee.Ellipse(6, 2, 4, 2, Rgba{230, 240, 255, 200});
    leaf.Ellipse(8, 6, 7, 4, Rgba{200, 150, 50, 255});
    Line(leaf, 2, 6, 14, 6, 1, Rgba{150, 100, 40, 255});
    Save(puff, assets / "particles/puff.png");
    Save(dot, assets / "particles/dot.png");
    Save(firefly, assets / "particles/firefly.png");
    Save(bee, assets / "particles/bee.png");
    Save(leaf, assets / "particles/leaf.png");
}

}  // namespace assetgen

/*
 * Draws the battle figures and the items they wear as 32 x 44 pixel frames from text sheets and a
 * pose file. A painter name is split into view, animation and frame; Body or Gear then looks up
 * the pose, stamps letter-coded parts at the places for that view, and hands the picture to Finish
 * for outline, flash, fall, fade and mirroring. Both take their places and pose from the same
 * tables, so a worn item laid over a body frame lines up with it. Sheets and poses are parsed
 * once, on first use, and kept in function statics that later calls share. Faults in the data go
 * to a shared list and the log, and drawing carries on with what could be read.
 */
#include "content/art/FigureArt.h"

#include "content/art/ArtDataText.h"
#include "core/JsonFields.h"
#include "items/ItemCatalogue.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace {
// Bodies and gear share this one frame size, which lets them be laid over each other without any
// offset.
constexpr int W = FigureArt::Width, H = FigureArt::Height;
const uint32_t kInk = SpriteImage::Rgba(22, 20, 30);

// A grid of palette letters, one string per row, with '.' for an empty pixel. Rows may differ in
// length; width is that of the longest. The grip is the cell StampTurned turns about; Stamp
// ignores it.
struct Part {
    std::vector<std::string> rows;
    int width { 0 };
    int gripX { 0 }, gripY { 0 };
    int height() const { return static_cast<int>(rows.size()); }
};

struct Sheet {
    std::map<char, uint32_t> palette;
    std::map<std::string, Part> parts; // "name/view"
    // Body reads "hunch" and "weapon" from here; a key given twice keeps its last value.
    std::map<std::string, std::string> settings;
};

std::vector<std::string>& ProblemList()
{
    static std::vector<std::string> problems;
    return problems;
}

// Records a fault and returns, so callers must carry on with a usable fallback of their own.
void Problem(const std::string& text)
{
    ProblemList().push_back(text);
    Log::Error("FigureArt: {}", text);
}

// The sheet format: "palette" then "<letter> #RRGGBB" lines up to "end"; "part <name> <view>
// [gripX gripY]" then rows up to "end"; any other "<key> <value>" line is a setting; "#" starts a
// comment line.
Sheet ParseSheet(const std::string& file)
{
    Sheet sheet;
    const std::string text(ArtDataText::Find("figures/" + file));
    // A missing file and an empty one look the same here; both give an empty sheet, whose parts
    // are then simply not found.
    if (text.empty()) {
        Problem("no data/art/figures/" + file);
        return sheet;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    enum { Top, InPalette, InPart } mode = Top;
    Part* part = nullptr;
    std::string partName;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = file + ":" + std::to_string(number);
        // Part rows are taken before blank lines and '#' are skipped, because inside a part both
        // are picture data: a blank line is an empty row and keeps the rows below it at their
        // height.
        if (mode == InPart) {
            if (line == "end") {
                mode = Top;
                continue;
            }
            part->rows.push_back(line);
            part->width = std::max(part->width, static_cast<int>(line.size()));
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (mode == InPalette) {
            if (key == "end") {
                mode = Top;
                continue;
            }
            std::string hex;
            words >> hex;
            // A bad line is reported and dropped, so its letter keeps the colour it had before, if
            // it had one.
            if (key.size() != 1 || hex.size() != 7 || hex[0] != '#')
                Problem(where + ": a palette line is a letter and #RRGGBB, not \"" + line + "\"");
            else
                sheet.palette[key[0]] = SpriteImage::FromColor(Color::FromHex(hex.c_str()));
            continue;
        }
        if (key == "palette") {
            mode = InPalette;
        } else if (key == "part") {
            std::string name, view;
            words >> name >> view;
            if (name.empty() || (view != "front" && view != "back" && view != "side" && view != "any")) {
                Problem(where + ": a part names itself and a view (front, back, side, any)");
                // A wrong view is filed as "any" so that the rows that follow are still read as a
                // part and not as settings.
                view = "any";
            }
            partName = name + "/" + view;
            // The pointer stays good while later parts are added, since std::map does not move its
            // elements. Clearing the part makes a second one of the same name replace the first
            // instead of adding rows to it.
            part = &sheet.parts[partName];
            *part = {};
            // A grip left out stays at 0, 0, the top left cell.
            words >> part->gripX >> part->gripY;
            mode = InPart;
        } else {
            std::string value;
            words >> value;
            sheet.settings[key] = value;
        }
    }
    // The sheet is still returned with what was read up to the end of the text.
    if (mode != Top)
        Problem(file + ": ends inside a " + std::string(mode == InPart ? "part" : "palette"));
    return sheet;
}

// The file a palette letter falls back to: a kind's own sheet changes the body's.
const Sheet& SheetOf(const std::string& file)
{
    // Map elements stay put as others are added, so Body can hold references to three sheets at
    // once. An empty sheet from a missing file is kept too, which means its fault is reported once
    // and not on each frame.
    static std::map<std::string, Sheet> sheets;
    auto it = sheets.find(file);
    if (it == sheets.end())
        it = sheets.emplace(file, ParseSheet(file)).first;
    return it->second;
}

// One frame's offsets from the resting places, in pixels, with weapon and fall in degrees. In
// legs, index 0 is the near leg and 1 the far one; in arms, 0 is the weapon arm and 1 the other.
// The defaults are a figure standing still and fully opaque.
struct Pose {
    int bob { 0 };
    int legs[2][2] {};
    int arms[2][2] {};
    float weapon { 0 };
    int reach { 0 };
    int lean { 0 };
    float flash { 0 };
    float fall { 0 };
    float fade { 1 };
};

// The top left corner of each part in the frame, as x and y, for one view.
struct Places {
    int head[2], torso[2], weaponArm[2], otherArm[2], nearLeg[2], farLeg[2], cape[2];
};

struct Motion {
    std::map<std::string, std::vector<Pose>> animations;
    std::vector<FigureArt::Animation> list;
    // Front, back and side, in that order; the right view uses the side places and is mirrored at
    // the end.
    Places places[3] {};
};

// Two whole numbers ([x, y]) at a place.
bool ReadPairAt(JsonFields& r, const JsonFields::Node& at, int (&out)[2])
{
    int x = 0, y = 0;
    if (r.Size(at) != 2)
        return r.Fail(at, "must be two whole numbers");
    if (!r.Value(r.At(at, 0), x) || !r.Value(r.At(at, 1), y))
        return false;
    // Written only after both numbers were read, so a faulty pair leaves the target as it was.
    out[0] = x;
    out[1] = y;
    return true;
}

// One animation of poses.json, read on its own so that a fault in it costs only it.
bool ReadAnimation(const JsonFields::Node& a, std::vector<Pose>& frames, float& seconds, std::string& error)
{
    using Need = JsonFields::Need;
    JsonFields r("data/art/figures/poses.json");
    r.Read(a, "seconds", seconds);
    const JsonFields::Node list = r.List(a, "frames", Need::NonEmpty);
    for (size_t i = 0; i < r.Size(list); ++i) {
        const JsonFields::Node f = r.ObjectAt(list, i);
        // Made anew for each frame, so nothing carries over from the frame before.
        Pose p;
        r.Read(f, "bob", p.bob);
        // Near and far leg, weapon and other arm: [[dx, dy], [dx, dy]].
        const JsonFields::Node legs = r.List(f, "legs", Need::Optional, 2);
        const JsonFields::Node arms = r.List(f, "arms", Need::Optional, 2);
        for (size_t side = 0; side < r.Size(legs); ++side)
            ReadPairAt(r, r.At(legs, side), p.legs[side]);
        for (size_t side = 0; side < r.Size(arms); ++side)
            ReadPairAt(r, r.At(arms, side), p.arms[side]);
        r.Read(f, "weapon", p.weapon);
        r.Read(f, "reach", p.reach);
        r.Read(f, "lean", p.lean);
        r.Read(f, "flash", p.flash);
        r.Read(f, "fall", p.fall);
        r.Read(f, "fade", p.fade);
        frames.push_back(p);
    }
    return r.Result(error);
}

const Motion& Poses()
{
    // Built on the first call and constant afterwards, which is why Animations can hand out a
    // reference to the list inside it.
    static const Motion motion = [] {
        Motion m;
        JsonFields r("data/art/figures/poses.json");
        const JsonFields::Node root = r.Parse(ArtDataText::Find("figures/poses.json"));
        const JsonFields::Node places = r.Object(root, "places", JsonFields::Need::Required);
        const char* views[3] = { "front", "back", "side" };
        for (int v = 0; v < 3; ++v) {
            const JsonFields::Node view = r.Object(places, views[v], JsonFields::Need::Required);
            Places& pl = m.places[v];
            for (auto [key, target] : { std::pair { "head", &pl.head }, std::pair { "torso", &pl.torso },
                     std::pair { "weaponArm", &pl.weaponArm }, std::pair { "otherArm", &pl.otherArm },
                     std::pair { "nearLeg", &pl.nearLeg }, std::pair { "farLeg", &pl.farLeg },
                     std::pair { "cape", &pl.cape } })
                if (const JsonFields::Node at = r.Find(view, key, JsonFields::Need::Required))
                    ReadPairAt(r, at, *target);
        }
        for (const auto& [name, a] : r.Members(r.Object(root, "animations", JsonFields::Need::Required))) {
            std::vector<Pose> frames;
            float seconds = 0;
            std::string error;
            // A faulty animation gets into neither the list nor the map, so FindAnimation does not
            // find it and PoseOf falls back to idle for its name.
            if (!ReadAnimation(a, frames, seconds, error)) {
                Problem(error + "; the animation " + name + " is left out");
                continue;
            }
            m.list.push_back({ name, static_cast<int>(frames.size()), seconds });
            m.animations[name] = std::move(frames);
        }
        // This reader covers the places and the outer structure; the animations have readers of
        // their own and have reported their faults above.
        if (!r.ok())
            Problem(r.error());
        return m;
    }();
    return motion;
}

// An unknown animation becomes idle, and without idle a default pose. The frame is held within the
// animation: with 4 frames, frame 9 gives index 3 and frame -1 gives index 0. The clamp needs at
// least one frame, which is why ReadAnimation asks for a non-empty list.
Pose PoseOf(const std::string& animation, int frame)
{
    const auto& all = Poses().animations;
    auto it = all.find(animation);
    if (it == all.end())
        it = all.find("idle");
    if (it == all.end())
        return {};
    return it->second[static_cast<size_t>(std::clamp(frame, 0, static_cast<int>(it->second.size()) - 1))];
}

// Views 2 and 3 share the side parts, because Finish turns the left-facing picture into the
// right-facing one.
const char* ViewName(int view)
{
    return view == 0 ? "front" : view == 1 ? "back" : "side";
}

struct Palette {
    std::map<char, uint32_t> colors;
    uint32_t At(char c) const
    {
        auto it = colors.find(c);
        // Zero stands for no colour, and both stamping functions skip it, so an unknown letter
        // leaves a gap in the picture.
        return it == colors.end() ? 0 : it->second;
    }
};

// Puts a part with its top left corner at (x, y). A shade is added to the red, green and blue of
// each pixel: negative darkens, as for limbs on the far side.
void Stamp(SpriteImage& img, const Part& part, const Palette& palette, int x, int y, int shade = 0,
    bool mirror = false)
{
    for (int j = 0; j < part.height(); ++j) {
        const std::string& row = part.rows[static_cast<size_t>(j)];
        for (int i = 0; i < static_cast<int>(row.size()); ++i) {
            // A mirrored row is read from its own end, not from the part's width. In a part 3
            // wide, the short row "ab" comes out as "ba" in columns 0 and 1, so rows of a part to
            // be mirrored should be padded with '.' to equal length.
            const char ch = row[static_cast<size_t>(
                mirror ? row.size() - 1 - static_cast<size_t>(i) : static_cast<size_t>(i))];
            if (ch == '.')
                continue;
            uint32_t c = palette.At(ch);
            if (!c)
                continue;
            if (shade) {
                auto k = [&](int s) {
                    // Without the clamp a dark channel would wrap round to a bright one: 20 shaded
                    // by -40 would become 236 instead of 0.
                    return static_cast<uint8_t>(
                        std::clamp(static_cast<int>((c >> s) & 0xff) + shade, 0, 255));
                };
                c = SpriteImage::Rgba(k(0), k(8), k(16));
            }
            img.Blend(x + i, y + j, c);
        }
    }
}

// A part turned clockwise by degrees about its grip, the grip put at (x, y).
void StampTurned(SpriteImage& img, const Part& part, const Palette& palette, float x, float y, float degrees)
{
    const float rad = degrees * 3.14159265f / 180.f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // Width plus height is further than any cell can lie from a grip inside the part, so the
    // square covers the part at every angle.
    const int reach = part.width + part.height();
    // Walks the picture and looks back into the part, because turning the part's cells forward
    // would leave holes where two of them round to the same pixel. At 90 degrees the pixel 5 to
    // the right of the grip reads the cell 5 above it, which is a clockwise turn.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            // From the picture back into the part: turn the other way.
            const float sx = static_cast<float>(dx) * cs + static_cast<float>(dy) * sn;
            const float sy = -static_cast<float>(dx) * sn + static_cast<float>(dy) * cs;
            const int px = static_cast<int>(std::floor(sx + 0.5f)) + part.gripX;
            const int py = static_cast<int>(std::floor(sy + 0.5f)) + part.gripY;
            if (py < 0 || py >= part.height() || px < 0)
                continue;
            const std::string& row = part.rows[static_cast<size_t>(py)];
            if (px >= static_cast<int>(row.size()) || row[static_cast<size_t>(px)] == '.')
                continue;
            if (const uint32_t c = palette.At(row[static_cast<size_t>(px)]))
                img.Blend(static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy, c);
        }
}

// Where the hands are in a pose.
struct Hands {
    float weaponX, weaponY, otherX, otherY, angle;
};

// The hand points are the arm's place moved by the pose, plus a fixed step down to the hand. The
// caller supplies upper and lean: Body includes the hunch in them, while Gear passes the bare
// pose, so worn items fit a body without a hunch.
Hands HandsOf(int view, const Pose& p, int upper, int lean)
{
    const Places& pl = Poses().places[std::min(view, 2)];
    Hands h {};
    const bool side = view >= 2;
    // The side view faces left, so leaning and reaching forward lower x: a lean of 2 and a reach
    // of 4 put the weapon 6 pixels further left. Reach moves the weapon and not the arm.
    h.weaponX = static_cast<float>(pl.weaponArm[0] + p.arms[0][0] + (side ? -lean - p.reach : 0) + 1);
    // From the front and back a reach shows as a lift of half its size, in whole pixels: 4 raises
    // the weapon by 2, and 3 by 1.
    h.weaponY = static_cast<float>(pl.weaponArm[1] + upper + p.arms[0][1] + 10 + (side ? 0 : -p.reach / 2));
    h.otherX = static_cast<float>(pl.otherArm[0] + p.arms[1][0] + (side ? -lean : 0) + 1);
    h.otherY = static_cast<float>(pl.otherArm[1] + upper + p.arms[1][1] + 8);
    // Facing left, forward is counterclockwise; from the front and back the swing crosses the body.
    h.angle = side ? -p.weapon : (view == 0 ? -p.weapon * 0.4f : p.weapon * 0.4f);
    return h;
}

// Hit, fall and fade of a whole frame; mirrored for the right view.
SpriteImage Finish(SpriteImage img, const Pose& p, int view, bool outline)
{
    if (outline)
        img.Outline(kInk);
    if (p.flash > 0)
        for (uint32_t& px : img.pixels) {
            // Empty pixels stay empty; otherwise the flash would fill the background.
            if (!(px >> 24))
                continue;
            auto k = [&](int s) {
                const int c = static_cast<int>((px >> s) & 0xff);
                // Moves the channel towards 255 by the share in flash, which has to lie within 0
                // to 1: 55 at 0.5 becomes 55 + 100 = 155. Alpha is kept.
                return static_cast<uint8_t>(c + static_cast<int>(static_cast<float>(255 - c) * p.flash));
            };
            px = SpriteImage::Rgba(k(0), k(8), k(16), static_cast<uint8_t>(px >> 24));
        }
    if (p.fall != 0) {
        // Tipped over about the feet.
        SpriteImage out(W, H);
        const float rad = p.fall * 3.14159265f / 180.f, cs = std::cos(rad), sn = std::sin(rad);
        // The point between the feet, two rows above the lower edge of the frame.
        const float cx = 16, cy = 42;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
                // Each target pixel fetches its source, measured from pixel centres, so the tipped
                // figure has no holes. A positive fall tips the head to the right. What leaves the
                // frame is lost: at 90 degrees a point 37 above the feet would land 37 to the
                // right of x 16, beyond the 32 columns.
                const int sx = static_cast<int>(std::floor(cx + dx * cs + dy * sn));
                const int sy = static_cast<int>(std::floor(cy - dx * sn + dy * cs));
                if (sx >= 0 && sy >= 0 && sx < W && sy < H)
                    out.at(x, y) = img.get(sx, sy);
            }
        img = std::move(out);
    }
    // Scales the alpha in the top byte and leaves the colour alone: alpha 200 at a fade of 0.5
    // becomes 100.
    if (p.fade < 1)
        for (uint32_t& px : img.pixels)
            px = (px & 0x00ffffff)
                | (static_cast<uint32_t>(static_cast<float>(px >> 24) * Mathf::Clamp01(p.fade)) << 24);
    if (view == 3) {
        SpriteImage m(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                m.at(W - 1 - x, y) = img.get(x, y);
        img = std::move(m);
    }
    img.smooth = false;
    return img;
}

uint32_t AbilityColor(int ability)
{
    switch (ability) {
    case 0:
        return SpriteImage::Rgba(190, 110, 255);
    case 1:
        return SpriteImage::Rgba(255, 150, 50);
    case 2:
        return SpriteImage::Rgba(120, 230, 80);
    // Numbers other than 0 to 2 take this colour, among them 3, the default of Body.
    default:
        return SpriteImage::Rgba(255, 210, 80);
    }
}

uint32_t RarityColor(int rarity, bool dark)
{
    const uint8_t rgb[4][3]
        = { { 0x3C, 0xC8, 0x50 }, { 0x47, 0x96, 0xFF }, { 0xF8, 0x48, 0xFF }, { 0xFF, 0xA0, 0x0D } };
    // A rarity outside 1 to 3 uses the first row, which keeps the index inside the table.
    const int i = rarity == 1 ? 1 : rarity == 2 ? 2 : rarity == 3 ? 3 : 0;
    // The dark shade is the same colour at 62 percent, cut to whole numbers: 60 becomes 37.
    const float k = dark ? 0.62f : 1.f;
    return SpriteImage::Rgba(static_cast<uint8_t>(rgb[i][0] * k), static_cast<uint8_t>(rgb[i][1] * k),
        static_cast<uint8_t>(rgb[i][2] * k));
}

// The part for the exact view wins over the one for "any"; null means the sheet has neither, and
// callers then leave the part out.
const Part* FindPart(const Sheet& sheet, const std::string& name, const char* view)
{
    if (auto it = sheet.parts.find(name + "/" + view); it != sheet.parts.end())
        return &it->second;
    if (auto it = sheet.parts.find(name + "/any"); it != sheet.parts.end())
        return &it->second;
    return nullptr;
}

std::string Lower(std::string s)
{
    // Goes through unsigned char because std::tolower is undefined for negative values.
    std::transform(
        s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// "<view>[/<animation>/<frame>]" at the end of a name.
void ParseFrame(const std::string& rest, int& view, std::string& animation, int& frame)
{
    view = 0;
    animation = "idle";
    frame = 0;
    std::istringstream in(rest);
    std::string v, a, f;
    std::getline(in, v, '/');
    std::getline(in, a, '/');
    std::getline(in, f, '/');
    view = v.size() == 1 && v[0] >= '0' && v[0] <= '3' ? v[0] - '0' : 0;
    if (!a.empty())
        animation = a;
    if (!f.empty() && std::isdigit(static_cast<unsigned char>(f[0])))
        frame = std::atoi(f.c_str());
}

// The first item whose id or sprite id matches wins, so an earlier item's sprite id comes before a
// later item's id.
const CatalogueEntry* EntryOf(const std::string& key)
{
    for (const CatalogueEntry& e : ItemCatalogue::Main().items)
        if (e.id == key || e.spriteId == key)
            return &e;
    return nullptr;
}

std::string LookOf(const CatalogueEntry& e)
{
    // The last character of the id picks the variant: a '2' gives the second, and other endings or
    // an empty id the first. The look therefore ends in exactly one digit, which Gear relies on.
    const std::string variant = !e.id.empty() && e.id.back() == '2' ? "2" : "1";
    switch (e.type) {
    case ItemCatalogue::TypeHelmet:
        return "Helmet" + variant;
    case ItemCatalogue::TypeArmor:
        return "Armor" + variant;
    case ItemCatalogue::TypeShield:
        return "Shield" + variant;
    default:
        // Types other than the three above are drawn as weapons, a bow for the bow class and a
        // sword for the rest.
        return (e.itemClass == ItemCatalogue::ClassBow ? "Bow" : "Sword") + variant;
    }
}
}

const std::vector<FigureArt::Animation>& FigureArt::Animations()
{
    return Poses().list;
}

const FigureArt::Animation* FigureArt::FindAnimation(const std::string& name)
{
    for (const Animation& a : Animations())
        if (a.name == name)
            return &a;
    return nullptr;
}

// Each name is also the file name of a sheet, in lower case and without ".txt"; Problems goes
// through this list to check them.
std::vector<std::string> FigureArt::Kinds()
{
    return { "hero", "skeleton", "orc", "archer", "shaman", "ghoul", "boss" };
}

SpriteImage FigureArt::Body(
    const std::string& kind, int view, const std::string& animation, int frame, int ability)
{
    const Sheet& base = SheetOf("body.txt");
    const Sheet& own = SheetOf(kind + ".txt");
    const Sheet& gear = SheetOf("gear.txt");
    Palette pal { base.palette };
    // The kind's colours replace the body's letter by letter, so one shared part can look
    // different for each kind. The letter 'a' is set after this and overrides both sheets.
    for (const auto& [k, c] : own.palette)
        pal.colors[k] = c;
    pal.colors['a'] = AbilityColor(ability);
    Palette gearPal { gear.palette };
    gearPal.colors['a'] = AbilityColor(ability);
    // A figure's own weapon has no rarity, so the letters Gear fills with rarity colours get two
    // fixed browns here.
    gearPal.colors['r'] = SpriteImage::Rgba(150, 120, 90);
    gearPal.colors['R'] = SpriteImage::Rgba(100, 80, 60);

    const char* vname = ViewName(view);
    auto part = [&](const char* name) {
        // The kind's sheet is searched in full before the body's: its "head/any" beats the body's
        // "head/front".
        const Part* p = FindPart(own, name, vname);
        return p ? p : FindPart(base, name, vname);
    };
    const Pose p = PoseOf(animation, frame);
    const Places& pl = Poses().places[std::min(view, 2)];
    const bool side = view >= 2;
    const int hunch = own.settings.count("hunch") ? std::atoi(own.settings.at("hunch").c_str()) : 0;
    // The hunch lowers all that sits above the legs, and in the side view also pushes it forward.
    // With a bob of 1 and a hunch of 2 the torso goes down 3 and the head 5; from the side,
    // without a lean, the torso moves 2 to the left and the head 4.
    const int upper = p.bob + hunch;
    const int lean = p.lean + (side ? hunch : 0);
    const int leanX = side ? -lean : 0;
    SpriteImage img(W, H);

    const std::string weaponName = own.settings.count("weapon") ? own.settings.at("weapon") : "";
    const Part* weapon = weaponName.empty() ? nullptr : FindPart(gear, weaponName, vname);
    const Hands hands = HandsOf(view, p, upper, lean);
    const Part* cape = part("cape");
    // The drawing order below is the depth order, later stamps covering earlier ones. From the
    // back the cape lies over the torso, so there it waits until the torso is drawn.
    const bool capeBehind = view != 1;
    if (cape && capeBehind)
        Stamp(img, *cape, pal, pl.cape[0], pl.cape[1] + upper);
    // From the back the weapon is held in front of the body, so it hides behind it.
    if (weapon && view == 1)
        StampTurned(img, *weapon, gearPal, hands.weaponX, hands.weaponY, hands.angle);
    const Part* arm = part("arm");
    const Part* leg = part("leg");
    const Part* torso = part("torso");
    const Part* head = part("head");
    // From the side the other arm is on the far side of the body, so it goes in before the legs
    // and torso, and darker.
    if (side && arm)
        Stamp(img, *arm, pal, pl.otherArm[0] + p.arms[1][0] + leanX, pl.otherArm[1] + upper + p.arms[1][1],
            -40);
    if (leg) {
        // The legs take neither bob nor hunch, so the feet stay on the ground while the body
        // moves. Sideways steps show from the side; from the front and back only the vertical
        // offset counts.
        const int dxFar = side ? p.legs[1][0] : 0, dxNear = side ? p.legs[0][0] : 0;
        Stamp(img, *leg, pal, pl.farLeg[0] + dxFar, pl.farLeg[1] + p.legs[1][1], side ? -30 : -8);
        Stamp(img, *leg, pal, pl.nearLeg[0] + dxNear, pl.nearLeg[1] + p.legs[0][1]);
    }
    if (torso)
        Stamp(img, *torso, pal, pl.torso[0] + leanX, pl.torso[1] + upper);
    if (cape && !capeBehind)
        Stamp(img, *cape, pal, pl.cape[0], pl.cape[1] + upper);
    if (head)
        Stamp(img, *head, pal, pl.head[0] + leanX + (side ? -hunch : 0), pl.head[1] + upper + hunch);
    // From the front and back both arms lie over the torso, and the front view mirrors the other
    // arm so that one drawing serves both sides.
    if (arm) {
        if (!side)
            Stamp(img, *arm, pal, pl.otherArm[0] + p.arms[1][0], pl.otherArm[1] + upper + p.arms[1][1], 0,
                view == 0);
        Stamp(img, *arm, pal, pl.weaponArm[0] + p.arms[0][0] + leanX, pl.weaponArm[1] + upper + p.arms[0][1]);
    }
    if (weapon && view != 1)
        StampTurned(img, *weapon, gearPal, hands.weaponX, hands.weaponY, hands.angle);
    return Finish(std::move(img), p, view, true);
}

SpriteImage FigureArt::Gear(
    const std::string& look, int rarity, int view, const std::string& animation, int frame)
{
    const Sheet& gear = SheetOf("gear.txt");
    Palette pal { gear.palette };
    pal.colors['r'] = RarityColor(rarity, false);
    pal.colors['R'] = RarityColor(rarity, true);
    const char* vname = ViewName(view);
    const Pose p = PoseOf(animation, frame);
    const Places& pl = Poses().places[std::min(view, 2)];
    const bool side = view >= 2;
    const int upper = p.bob, lean = p.lean, leanX = side ? -lean : 0;
    const Hands hands = HandsOf(view, p, upper, lean);
    SpriteImage img(W, H);
    // Splits the look at its last character: "Helmet2" gives "Helmet" and "2", and the part name
    // "helmet2". The look must not be empty, since its last character is taken without a check.
    const std::string kind = look.substr(0, look.size() - 1);
    const std::string variant = look.substr(look.size() - 1);
    const std::string lower = Lower(kind) + variant;
    auto find = [&](const std::string& name) { return FindPart(gear, name, vname); };
    if (kind == "Helmet") {
        // One pixel higher than the head itself.
        if (const Part* h = find(lower))
            Stamp(img, *h, pal, pl.head[0] + leanX, pl.head[1] + upper - 1);
    } else if (kind == "Armor") {
        if (const Part* a = find(lower))
            Stamp(img, *a, pal, pl.torso[0] + leanX, pl.torso[1] + upper);
        // The shoulder pads follow the arms' offsets rather than the torso's. From the side the
        // far arm is hidden behind the body, so its pad is left out.
        if (const Part* pad = find("pad" + variant)) {
            Stamp(img, *pad, pal, pl.weaponArm[0] + p.arms[0][0] + leanX,
                pl.weaponArm[1] + upper + p.arms[0][1]);
            if (!side)
                Stamp(img, *pad, pal, pl.otherArm[0] + p.arms[1][0], pl.otherArm[1] + upper + p.arms[1][1]);
        }
    } else if (kind == "Shield") {
        if (const Part* s = find(lower)) {
            // Centres the shield on the other hand, and from the side moves it 4 pixels forward:
            // with the hand at 20 and a width of 9, x is 16, or 12 from the side. The back view
            // darkens it, as it is then on the far side.
            const int x = static_cast<int>(hands.otherX) - s->width / 2 + (side ? -4 : 0);
            const int y = static_cast<int>(hands.otherY) - s->height() / 2;
            Stamp(img, *s, pal, x, y, view == 1 ? -50 : 0);
        }
    } else if (const Part* w = find(lower)) {
        // A bow stays upright from the front and back and follows the swing from the side alone.
        StampTurned(img, *w, pal, hands.weaponX, hands.weaponY, kind == "Bow" && !side ? 0 : hands.angle);
    }
    // The same pose goes through Finish as for the body, so the item flashes, tips, fades and
    // mirrors along with it.
    return Finish(std::move(img), p, view, true);
}

SpriteImage FigureArt::GearOf(const std::string& key, int view, const std::string& animation, int frame)
{
    const CatalogueEntry* e = EntryOf(key);
    return e ? Gear(LookOf(*e), e->rarity, view, animation, frame) : SpriteImage();
}

std::vector<std::string> FigureArt::Problems()
{
    // The check runs once, and loading the sheets and poses here also records their parse faults.
    // The list is read afresh on each call, so problems found later by drawing show up as well.
    static const bool checked = [] {
        // Every letter of a part is in its palette: a kind's own, over the body's.
        auto check = [](const std::string& file, const Sheet& sheet, std::map<char, uint32_t> palette) {
            for (const auto& [k, c] : sheet.palette)
                palette[k] = c;
            for (const auto& [name, part] : sheet.parts)
                for (const std::string& row : part.rows)
                    for (char ch : row)
                        if (ch != '.' && !palette.count(ch) && ch != 'r' && ch != 'R' && ch != 'a') {
                            Problem(file + ": letter '" + std::string(1, ch) + "' of part " + name
                                + " is not in the palette");
                            // Leaves the whole sheet after its first unknown letter, so one
                            // missing colour does not flood the list.
                            return;
                        }
        };
        const Sheet& body = SheetOf("body.txt");
        for (const std::string& kind : Kinds())
            check(kind + ".txt", SheetOf(kind + ".txt"), body.palette);
        check("body.txt", body, {});
        check("gear.txt", SheetOf("gear.txt"), {});
        Poses();
        return true;
    }();
    (void)checked;
    return ProblemList();
}

// Each number passed to substr is the length of the prefix registered beside it, and the two must
// change together.
void FigureArt::Register()
{
    SpriteLibrary::RegisterPainter("battle/hero/", [](const std::string& name) {
        int view = 0, frame = 0;
        std::string animation;
        ParseFrame(name.substr(12), view, animation, frame);
        return Body("hero", view, animation, frame);
    });
    SpriteLibrary::RegisterPainter("battle/enemy/", [](const std::string& name) {
        const std::string rest = name.substr(13);
        const size_t slash = rest.find('/');
        int view = 0, frame = 0;
        std::string animation;
        ParseFrame(slash == std::string::npos ? "" : rest.substr(slash + 1), view, animation, frame);
        // The kind is written with capitals in the picture name but in lower case in the file
        // name: "Orc/2/walk/1" reads orc.txt and draws view 2.
        const std::string kind = Lower(rest.substr(0, slash));
        // Checked before Body, which would otherwise report the missing sheet and draw the plain
        // shared body under the unknown name.
        if (ArtDataText::Find("figures/" + kind + ".txt").empty())
            return SpriteImage();
        return Body(kind, view, animation, frame);
    });
    SpriteLibrary::RegisterPainter("battle/boss/", [](const std::string& name) {
        const std::string rest = name.substr(12);
        const size_t slash = rest.find('/');
        int view = 0, frame = 0;
        std::string animation;
        ParseFrame(slash == std::string::npos ? "" : rest.substr(slash + 1), view, animation, frame);
        // std::atoi stops at the slash, so "1/2/idle/0" gives ability 1; text without a leading
        // number gives 0.
        return Body("boss", view, animation, frame, std::atoi(rest.c_str()));
    });
    SpriteLibrary::RegisterPainter("items/rig/", [](const std::string& name) {
        const std::string rest = name.substr(10);
        // Item keys may hold dots but no slashes; the frame follows the first slash.
        const size_t slash = rest.find('/');
        int view = 0, frame = 0;
        std::string animation;
        ParseFrame(slash == std::string::npos ? "" : rest.substr(slash + 1), view, animation, frame);
        return GearOf(rest.substr(0, slash), view, animation, frame);
    });
}

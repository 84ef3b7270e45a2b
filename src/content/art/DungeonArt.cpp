// The dungeon's objects as pixel art that reads as what it is: barrels with hoops (and their
// breaking frames), crystals in clusters, a coin with a rim, banners with a crest, bones and
// cracks on the floor; and from data/art/dungeon the floor and wall tiles of every look, with
// their variants, and the chests. Each is registered under its own name, which is longer than
// the dungeon content's "dungeon/" prefix, so these win over its plain shapes.
#include "content/art/DungeonArt.h"

#include "content/art/ArtDataText.h"
#include "platform/Log.h"
#include "platform/SpriteLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

namespace {
// Red, green and blue are clamped, so callers may add a shade offset without checking it: 255 + 40
// ends as 255 instead of wrapping to a dark value. Alpha is only cast, so it has to be 0 to 255
// already.
uint32_t C(int r, int g, int b, int a = 255)
{
    return SpriteImage::Rgba(static_cast<uint8_t>(std::clamp(r, 0, 255)),
        static_cast<uint8_t>(std::clamp(g, 0, 255)), static_cast<uint8_t>(std::clamp(b, 0, 255)),
        static_cast<uint8_t>(a));
}
const uint32_t kInk = C(22, 18, 24);

// The last step of a finished shape, on its own copy: the outline goes on after all the filling,
// so it follows the final silhouette, and smoothing is off so that the pixels stay hard when
// scaled.
SpriteImage Pixel(SpriteImage img)
{
    img.Outline(kInk);
    img.smooth = false;
    return img;
}

// broken: 0 whole, 1-3 the breaking frames (staves falling apart).
SpriteImage Barrel(int broken)
{
    SpriteImage img(16, 16);
    if (broken == 0) {
        // Rows 5 to 11 swell by one pixel on each side: columns 3 to 12 become 2 to 13. The dark
        // left edge and the light strip near the right move outwards with the swelling, which
        // keeps the barrel looking round.
        for (int y = 2; y < 15; ++y) {
            const int bulge = (y > 4 && y < 12) ? 1 : 0;
            img.FillRect(3 - bulge, y, 10 + 2 * bulge, 1, C(150, 92, 46));
            img.FillRect(3 - bulge, y, 2, 1, C(120, 70, 34));
            img.FillRect(11 + bulge, y, 1, 1, C(176, 116, 62));
        }
        // Drawn after the staves, because the hoops have to cover them. Both are 12 wide from
        // column 2, the full width of the swollen rows.
        for (int hoop : { 4, 11 })
            img.FillRect(2, hoop, 12, 1, C(96, 96, 108));
        img.FillRect(4, 2, 8, 1, C(186, 130, 74));
        return Pixel(img);
    }
    // Staves spread and drop as it breaks.
    for (int s = 0; s < 4; ++s) {
        // The two left staves move left and the two right ones right, further with each frame:
        // whole, the columns would be 3, 6, 9 and 12; in frame 1 they are 2, 5, 10 and 13.
        const int x = 3 + s * 3 + (s < 2 ? -broken : broken);
        // A stave loses as much length as its top drops, so the even ones keep their foot on row
        // 13. The odd ones sink by a further "broken" rows, which makes the break uneven.
        const int y = 4 + broken * 2 + (s % 2) * broken;
        img.FillRect(x, y, 2, 10 - broken * 2, C(150 - 10 * s, 92, 46));
    }
    return Pixel(img);
}

SpriteImage Crystal(int variant)
{
    SpriteImage img(16, 16);
    const int hue[3][3] = { { 90, 170, 255 }, { 170, 110, 255 }, { 90, 230, 200 } };
    // The variant wraps round the three hues, so 3 looks like 0. It must not be negative, since %
    // keeps the sign and would index before the table.
    const int* h = hue[variant % 3];
    auto shard = [&](int x, int top, int w, int bottom) {
        for (int y = top; y < bottom; ++y) {
            // The half width grows by one a row until it reaches w, which makes the point: with w
            // = 2 the top row is 2 pixels wide and the rows below it 4.
            const int half = std::min(w, (y - top) + 1);
            for (int i = -half; i < half; ++i) {
                // The left half is lit and the right half shaded. The sums may pass 255 and rely
                // on the clamp in C.
                const int light = i < 0 ? 40 : -20;
                img.Set(x + i, y, C(h[0] + light, h[1] + light, h[2] + light));
            }
        }
        img.Set(x - 1, top + 2, C(255, 255, 255));
    };
    shard(8, 1, 2, 14);
    shard(4, 6, 2, 14);
    shard(12, 5, 2, 14);
    // The shards end on row 13, so this strip of rock lies directly under them and joins the three
    // into one cluster.
    img.FillRect(2, 14, 12, 1, C(70, 64, 72));
    return Pixel(img);
}

SpriteImage Coin()
{
    SpriteImage img(16, 16);
    // The rim is what the smaller, lighter disc leaves uncovered of this one, so the order of the
    // two matters.
    img.FillCircle(8, 8, 5.5f, C(200, 140, 30));
    img.FillCircle(8, 8, 4.2f, C(255, 210, 70));
    img.FillRect(7, 5, 2, 6, C(200, 140, 30));
    img.Set(6, 5, C(255, 250, 200));
    return Pixel(img);
}

SpriteImage Banner()
{
    SpriteImage img(16, 16);
    img.FillRect(3, 1, 10, 1, C(120, 90, 50));
    for (int y = 2; y < 15; ++y) {
        // The lower end tapers to a point: rows 12, 13 and 14 lose 1, 2 and 3 pixels on each side,
        // leaving widths of 6, 4 and 2.
        const int cut = y > 11 ? y - 11 : 0;
        img.FillRect(4 + cut, y, 8 - 2 * cut, 1, C(150, 30, 44));
    }
    img.FillRect(4, 2, 8, 1, C(220, 180, 70));
    img.FillRect(7, 5, 2, 5, C(230, 190, 80));
    img.FillRect(6, 6, 4, 2, C(230, 190, 80));
    return Pixel(img);
}

// Variant 0 is a lone bone, 1 adds a skull, and 2 is a crack that shares nothing with the bones
// but the canvas.
SpriteImage Bones(int variant)
{
    SpriteImage img(16, 16);
    const uint32_t bone = C(226, 220, 200);
    if (variant == 2) { // a crack in the floor
        int x = 3, y = 4;
        for (int i = 0; i < 9; ++i) {
            img.Set(x, y, C(40, 34, 30, 200));
            x += 1;
            // One step down at i = 0, 3 and 6, so the line runs from (3, 4) to (11, 7) in shallow
            // stairs.
            y += (i % 3 == 0) ? 1 : 0;
        }
        // The crack does not go through Pixel: an ink outline would turn the one-pixel line into a
        // thick bar. Smoothing therefore has to be switched off here.
        img.smooth = false;
        return img;
    }
    img.FillRect(4, 8, 8, 2, bone);
    img.FillCircle(4, 8.5f, 1.6f, bone);
    img.FillCircle(12, 8.5f, 1.6f, bone);
    if (variant == 1) {
        img.FillCircle(9, 5, 3, bone); // a skull beside it
        img.Set(8, 5, kInk);
        img.Set(10, 5, kInk);
    }
    return Pixel(img);
}
}

namespace {
// The pixel grids of data/art/dungeon. Blocks, each up to a line "end":
//   palette [LOOK PARTS]     "<letter> #RRGGBB" lines: the colours of a look's parts (tiles), or
//                            of the file's pictures when no look is named
//   tile PARTS WEIGHT [LOOKS] one variant of the parts (comma-separated), 16 rows of letters
//   picture NAME             one picture, rows of letters
// "#" starts a comment line outside a block; "." is a see-through pixel.
struct Sheet {
    struct Variant {
        std::vector<std::string> parts;
        int weight { 1 };
        std::vector<std::string> looks; // empty: every look without variants of its own
        std::vector<std::string> rows;
    };
    // look → part → letter → colour; the pictures' palette under the empty look and part.
    std::map<std::string, std::map<std::string, std::map<char, uint32_t>>> palettes;
    // The file order counts: a variant's place among those that fit a look and part is the number
    // in its picture's name, so inserting a tile renumbers the ones after it.
    std::vector<Variant> variants;
    std::map<std::string, std::vector<std::string>> pictures;
};

// Kept inside a function so that it exists at its first use, whichever caller comes first. Nothing
// empties it: problems add up for as long as the program runs.
std::vector<std::string>& ProblemList()
{
    static std::vector<std::string> problems;
    return problems;
}

// Reporting does not stop anything; the caller goes on with whatever it can still use.
void Problem(const std::string& text)
{
    ProblemList().push_back(text);
    Log::Error("DungeonArt: {}", text);
}

// Empty items are dropped, so "floor,,wall" gives two parts and a lone comma none.
std::vector<std::string> SplitCommas(const std::string& list)
{
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

// Reads line by line in one of three states: rows set means inside a tile or picture, palettes
// filled means inside a palette, and neither means that a block heading is expected. A bad line is
// reported and reading goes on, so one pass finds as many mistakes as it can.
Sheet ParseSheet(const std::string& file)
{
    Sheet sheet;
    const std::string text(ArtDataText::Find("dungeon/" + file));
    if (text.empty()) {
        Problem("no data/art/dungeon/" + file);
        return sheet;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // The open block's target maps, one for each part it names. They point into std::map nodes,
    // which stay where they are while other looks and parts are added.
    std::vector<std::map<char, uint32_t>*> palettes;
    // May point into an element of sheet.variants, which moves when the vector grows. That holds
    // because a new variant is only added once "end" has closed the block before it.
    std::vector<std::string>* rows = nullptr;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = "dungeon/" + file + ":" + std::to_string(number);
        // Tested before blank and comment lines are skipped: inside a tile or picture each line is
        // a row of pixels, even an empty one or one that starts with "#". Only a line that is
        // exactly "end" closes the block.
        if (rows) {
            if (line == "end")
                rows = nullptr;
            else
                rows->push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (!palettes.empty()) {
            if (key == "end") {
                palettes.clear();
                continue;
            }
            std::string hex;
            words >> hex;
            const Color c = Color::FromHex(hex.c_str());
            // "." is refused as a letter because Grid skips it before looking up a colour. The
            // colour made above is used only if the line passes this test.
            if (key.size() != 1 || key[0] == '.' || hex.size() != 7 || hex[0] != '#') {
                Problem(where + ": a palette line is a letter and #RRGGBB, not \"" + line + "\"");
                continue;
            }
            // One line colours the letter for each part the block names; a letter given twice
            // keeps the later colour.
            for (auto* p : palettes)
                (*p)[key[0]] = SpriteImage::FromColor(c);
            continue;
        }
        if (key == "palette") {
            std::string look, parts;
            words >> look >> parts;
            if (look.empty()) {
                palettes.push_back(&sheet.palettes[""][""]);
            } else if (parts.empty()) {
                Problem(where + ": a look's palette names the parts it colours");
                // The block is opened in spite of the problem, so that its colour lines are read
                // as such and not each reported as an unknown heading.
                palettes.push_back(&sheet.palettes[look][""]);
            } else {
                for (const std::string& part : SplitCommas(parts))
                    palettes.push_back(&sheet.palettes[look][part]);
            }
        } else if (key == "tile") {
            Sheet::Variant v;
            std::string parts;
            words >> parts >> v.weight;
            v.parts = SplitCommas(parts);
            // The stream fails when the weight is missing or no number. The tile is kept with
            // weight 1, so its rows are still consumed and its look is still laid.
            if (v.parts.empty() || !words || v.weight < 1) {
                Problem(where + ": a tile names its parts and a weight of 1 or more");
                v.weight = 1;
            }
            for (std::string look; words >> look;)
                v.looks.push_back(look);
            sheet.variants.push_back(std::move(v));
            rows = &sheet.variants.back().rows;
        } else if (key == "picture") {
            std::string name;
            words >> name;
            if (name.empty())
                Problem(where + ": a picture has a name");
            rows = &sheet.pictures[name];
            // A second picture of the same name replaces the first instead of adding rows below
            // it.
            rows->clear();
        } else {
            Problem(where + ": \"" + key + "\" is not palette, tile or picture");
        }
    }
    if (rows || !palettes.empty())
        Problem("dungeon/" + file + ": ends inside a block");
    // Tiles lie edge to edge: a variant of another size would leave a seam or overlap.
    for (size_t i = 0; i < sheet.variants.size(); ++i) {
        const auto& r = sheet.variants[i].rows;
        const bool square = r.size() == DungeonArt::TileSide
            && std::all_of(r.begin(), r.end(),
                [](const std::string& row) { return row.size() == DungeonArt::TileSide; });
        if (!square)
            Problem("dungeon/" + file + ": tile " + std::to_string(i + 1) + " is not "
                + std::to_string(DungeonArt::TileSide) + " x " + std::to_string(DungeonArt::TileSide)
                + " pixels");
    }
    return sheet;
}

// Parsed at the first call and kept to the end of the program, so the pointers that VariantsOf and
// PaletteOf hand out stay valid.
const Sheet& Tiles()
{
    static const Sheet sheet = ParseSheet("tiles.txt");
    return sheet;
}

const Sheet& Chests()
{
    static const Sheet sheet = ParseSheet("chests.txt");
    return sheet;
}

// The variants a look has for a part, in file order: its own if it has any, else the shared.
std::vector<const Sheet::Variant*> VariantsOf(const std::string& look, const std::string& part)
{
    std::vector<const Sheet::Variant*> own, shared;
    for (const Sheet::Variant& v : Tiles().variants) {
        if (std::find(v.parts.begin(), v.parts.end(), part) == v.parts.end())
            continue;
        if (v.looks.empty())
            shared.push_back(&v);
        else if (std::find(v.looks.begin(), v.looks.end(), look) != v.looks.end())
            own.push_back(&v);
    }
    // A look's own variants replace the shared ones and are not mixed with them: with two shared
    // floors and one made for "stone", stone has one floor and the other looks have two.
    return own.empty() ? shared : own;
}

// Null when the look or part has no palette. There is no shared palette to fall back on as there
// is for variants, so a look has to colour each part it wants painted.
const std::map<char, uint32_t>* PaletteOf(
    const Sheet& sheet, const std::string& look, const std::string& part)
{
    auto l = sheet.palettes.find(look);
    if (l == sheet.palettes.end())
        return nullptr;
    auto p = l->second.find(part);
    return p == l->second.end() ? nullptr : &p->second;
}

SpriteImage Grid(
    const std::vector<std::string>& rows, const std::map<char, uint32_t>& palette, const std::string& name)
{
    int width = 0;
    // The longest row sets the width; shorter rows leave their right end unpainted.
    for (const std::string& r : rows)
        width = std::max(width, static_cast<int>(r.size()));
    SpriteImage img(width, static_cast<int>(rows.size()));
    img.smooth = false;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char ch = rows[y][x];
            if (ch == '.')
                continue;
            auto it = palette.find(ch);
            if (it == palette.end()) {
                Problem(name + ": the letter '" + std::string(1, ch) + "' has no colour");
                // One letter without a colour gives up the whole picture, so the mistake shows
                // instead of passing as a hole in the tile.
                return {};
            }
            img.at(static_cast<int>(x), static_cast<int>(y)) = it->second;
        }
    }
    return img;
}

// "dungeon/<look>/<part>" is the part's first variant; "dungeon/<look>/<part>/<n>" its n-th.
SpriteImage PaintTile(const std::string& name)
{
    // The name has to begin with "dungeon/", as the registered prefixes do.
    // "dungeon/stone/floor/2" is taken apart into look "stone", part "floor" and n = 2.
    const std::string rest = name.substr(std::string("dungeon/").size());
    const size_t a = rest.find('/');
    if (a == std::string::npos)
        return {};
    const std::string look = rest.substr(0, a);
    std::string part = rest.substr(a + 1);
    size_t n = 0;
    if (const size_t b = part.find('/'); b != std::string::npos) {
        const std::string index = part.substr(b + 1);
        part = part.substr(0, b);
        // Digits only and three at most, so std::stoi can neither throw nor overflow.
        if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos || index.size() > 3)
            return {};
        n = static_cast<size_t>(std::stoi(index));
    }
    const auto variants = VariantsOf(look, part);
    const auto* palette = PaletteOf(Tiles(), look, part);
    if (n >= variants.size() || !palette)
        return {};
    return Grid(variants[n]->rows, *palette, name);
}

SpriteImage PaintChest(const std::string& name)
{
    // "dungeon/chest", "dungeon/chest/open", "dungeon/chest/final", "dungeon/chest/final/open".
    static const std::map<std::string, std::string> pictures { { "dungeon/chest", "closed" },
        { "dungeon/chest/open", "open" }, { "dungeon/chest/final", "final" },
        { "dungeon/chest/final/open", "final-open" } };
    // The whole name has to match: the painter is registered for a prefix, and a longer name not
    // in the table gets an empty image.
    auto it = pictures.find(name);
    const auto* palette = PaletteOf(Chests(), "", "");
    if (it == pictures.end() || !palette)
        return {};
    auto rows = Chests().pictures.find(it->second);
    if (rows == Chests().pictures.end())
        return {};
    return Grid(rows->second, *palette, name);
}
}

std::shared_ptr<const std::vector<Sprite>> DungeonArt::Looks(const std::string& sprite)
{
    // One list a picture, made once: every tile of a template shares it.
    static std::map<std::string, std::shared_ptr<const std::vector<Sprite>>> made;
    if (auto it = made.find(sprite); it != made.end())
        return it->second;
    auto looks = std::make_shared<std::vector<Sprite>>();
    const std::string prefix = "dungeon/";
    const size_t a = sprite.rfind('/');
    // The last slash parts look from part: in "dungeon/stone/floor" it is at 13, past the prefix's
    // 8 characters, leaving "stone" and "floor". In "dungeon/coin" it is at 7, so there is no look
    // and the picture stands for itself.
    if (sprite.starts_with(prefix) && a > prefix.size()) {
        const std::string look = sprite.substr(prefix.size(), a - prefix.size());
        const auto variants = VariantsOf(look, sprite.substr(a + 1));
        // Weights of 3 and 1 give "/0", "/0", "/0", "/1".
        for (size_t n = 0; n < variants.size(); ++n)
            for (int w = 0; w < variants[n]->weight; ++w)
                looks->push_back(Sprite { sprite + "/" + std::to_string(n) });
    }
    // The list is never empty, so a caller may pick from it without asking first.
    if (looks->empty())
        looks->push_back(Sprite { sprite });
    return made[sprite] = std::move(looks);
}

std::vector<std::string> DungeonArt::SpriteNames()
{
    std::vector<std::string> names;
    // The palettes decide what exists: a look that only a tile line names, without a palette, is
    // not listed, and PaintTile could not colour it either.
    for (const auto& [look, parts] : Tiles().palettes)
        for (const auto& [part, colours] : parts) {
            names.push_back("dungeon/" + look + "/" + part);
            for (size_t n = 0; n < VariantsOf(look, part).size(); ++n)
                names.push_back("dungeon/" + look + "/" + part + "/" + std::to_string(n));
        }
    for (const char* n :
        { "dungeon/chest", "dungeon/chest/open", "dungeon/chest/final", "dungeon/chest/final/open" })
        names.push_back(n);
    return names;
}

std::vector<std::string> DungeonArt::Problems()
{
    // Both files are read here whether or not a picture needs them, so mistakes in their lines are
    // in the list; asking for each picture then brings out the letters without a colour.
    Tiles();
    Chests();
    for (const std::string& n : SpriteNames())
        SpriteLibrary::Get(n);
    return ProblemList();
}

void DungeonArt::RegisterPainters()
{
    // This reads tiles.txt, so the art data has to be available before the painters are
    // registered. Looks without a palette get no painter.
    for (const auto& [look, parts] : Tiles().palettes)
        SpriteLibrary::RegisterPainter("dungeon/" + look + "/", PaintTile);
    // The bare name is the whole barrel; otherwise the last character is the breaking frame, held
    // to 1 to 3.
    SpriteLibrary::RegisterPainter("dungeon/barrel", [](const std::string& n) {
        return Barrel(n == "dungeon/barrel" ? 0 : std::clamp(n.back() - '0', 1, 3));
    });
    SpriteLibrary::RegisterPainter("dungeon/chest", PaintChest);
    // The last character picks the hue. The bare name ends in "l", which is 108 - 48 = 60 and so
    // wraps to hue 0.
    SpriteLibrary::RegisterPainter(
        "dungeon/crystal", [](const std::string& n) { return Crystal(n.back() - '0'); });
    SpriteLibrary::RegisterPainter("dungeon/coin", [](const std::string&) { return Coin(); });
    SpriteLibrary::RegisterPainter("dungeon/banner", [](const std::string&) { return Banner(); });
    SpriteLibrary::RegisterPainter(
        "dungeon/bones", [](const std::string& n) { return Bones(n.back() == '1' ? 1 : 0); });
    SpriteLibrary::RegisterPainter("dungeon/crack", [](const std::string&) { return Bones(2); });
}

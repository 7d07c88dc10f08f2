/*
 * Builds the program's built-in pictures from rows of letters, one letter per pixel, and hands
 * them out by enum value or by toolbar pictogram index. Make turns one TBuiltinPicture into a
 * bitmap by passing BitmapFromRows a name, the picture's rows and a table that maps each letter to
 * a colour. BuiltinPicture builds all seven pictures once, into a function-local static array, on
 * its first call and returns references into that array, so the references stay valid for the rest
 * of the program. Pictogram maps indices 70 to 74 onto the five infiltration pictures and sends
 * every other index to Bild1.
 */
#include "schematic/builtin_pictures.h"

#include <array>

namespace quelmo {

namespace {

// Colours shared by the letter tables below; one constant can stand behind different letters in
// different pictures, and even behind two letters in the same picture.
constexpr std::uint32_t kOutline = 0xFF303030;
constexpr std::uint32_t kCloud = 0xFFE8ECF0;
constexpr std::uint32_t kRain = 0xFF1E50C8;
constexpr std::uint32_t kSky = 0xFFA8D4F0;
constexpr std::uint32_t kSun = 0xFFF0C820;
constexpr std::uint32_t kHill = 0xFF3C9A3C;
constexpr std::uint32_t kHillDark = 0xFF26702A;
constexpr std::uint32_t kGrass = 0xFF2E8B2E;
constexpr std::uint32_t kSoil = 0xFF8B5A2B;
constexpr std::uint32_t kWater = 0xFF3C78D8;
constexpr std::uint32_t kGravel = 0xFF707070;

// Each case gives BitmapFromRows the picture's name, its rows and its letter table. The rows of
// one picture are all the same length: the rain picture has 24 rows of 24 letters, Bild1 18 rows
// of 24, and each pictogram 16 rows of 16. A letter must appear in that picture's table to get one
// of these colours.
TBitmap Make(TBuiltinPicture p) {
    switch (p) {
    // A cloud drawn with 'k' for its outline and 'w' for its inside, above three bands of slanted
    // 'b' strokes.
    case TBuiltinPicture::Regen:
        return BitmapFromRows(
            "REGEN",
            {
                "                        ", "         kkkkk          ", "       kkwwwwwkk        ",
                "      kwwwwwwwwwk       ", "    kkwwwwwwwwwwwkkk    ", "   kwwwwwwwwwwwwwwwwk   ",
                "  kwwwwwwwwwwwwwwwwwwk  ", " kwwwwwwwwwwwwwwwwwwwwk ", " kwwwwwwwwwwwwwwwwwwwwk ",
                " kwwwwwwwwwwwwwwwwwwwwk ", "  kkkkkkkkkkkkkkkkkkkk  ", "                        ",
                "    b     b     b    b  ", "   b     b     b    b   ", "  b     b     b    b    ",
                "                        ", "      b     b     b     ", "     b     b     b      ",
                "    b     b     b       ", "                        ", "   b     b     b    b   ",
                "  b     b     b    b    ", " b     b     b    b     ", "                        ",
            },
            {{'k', kOutline}, {'w', kCloud}, {'b', kRain}});
    // The fallback picture that Pictogram returns for an unknown index; a 'k' frame runs round all
    // four edges.
    case TBuiltinPicture::Bild1:
        return BitmapFromRows(
            "Bild1",
            {
                "kkkkkkkkkkkkkkkkkkkkkkkk",
                "kssssssssssssssssssssssk",
                "ksssssssssssssssyyyssssk",
                "kssssssssssssssyyyyysssk",
                "kssssssssssssssyyyyysssk",
                "kssssssssssssssyyyyysssk",
                "ksssssssssssssssyyyssssk",
                "ksssssssgssssssssssssssk",
                "kssssssgggsssssssssssssk",
                "ksssssgggggssssssssssssk",
                "kssssgggggggssssssgssssk",
                "ksssgggggggggssssgggsssk",
                "kssgggggggggggssgggggssk",
                "ksgggggggggggggggggggggk",
                "kgggggdddggggggggggddggk",
                "kggggdddddgggggggggdddgk",
                "kgggdddddddggggggdddddgk",
                "kkkkkkkkkkkkkkkkkkkkkkkk",
            },
            {{'k', kOutline}, {'s', kSky}, {'y', kSun}, {'g', kHill}, {'d', kHillDark}});
    // The pictogram names carry the toolbar indices 70 to 74 in the same order as the enumerators
    // from InfiltrationSurface on, and Pictogram's arithmetic depends on that order.
    case TBuiltinPicture::InfiltrationSurface:
        return BitmapFromRows("Pictogram70",
                              {
                                  "                ",
                                  "  g   g   g   g ",
                                  " ggg ggg ggg ggg",
                                  "gggggggggggggggg",
                                  "nnnnnnnnnnnnnnnn",
                                  "n  n  n  n  n  n",
                                  "                ",
                                  "  b    b    b   ",
                                  "  b    b    b   ",
                                  "  b    b    b   ",
                                  "  b    b    b   ",
                                  "bbbbb bbbbb bbbb",
                                  " bbb   bbb   bb ",
                                  "  b     b     b ",
                                  "                ",
                                  "                ",
                              },
                              {{'g', kGrass}, {'n', kSoil}, {'b', kWater}});
    // Here 'w' and 'b' both map to kWater, so the two letters only separate parts of the drawing
    // in the rows; both are drawn in the same colour.
    case TBuiltinPicture::InfiltrationBasin:
        return BitmapFromRows("Pictogram71",
                              {
                                  "                ",
                                  "gg            gg",
                                  "nnn          nnn",
                                  " nn          nn ",
                                  " nnwwwwwwwwwwnn ",
                                  "  nwwwwwwwwwwn  ",
                                  "  nnwwwwwwwwnn  ",
                                  "   nwwwwwwwwn   ",
                                  "   nnnnnnnnnn   ",
                                  "                ",
                                  "   b   b   b    ",
                                  "   b   b   b    ",
                                  "  bbb bbb bbb   ",
                                  "   b   b   b    ",
                                  "                ",
                                  "                ",
                              },
                              {{'g', kGrass}, {'n', kSoil}, {'w', kWater}, {'b', kWater}});
    case TBuiltinPicture::InfiltrationSwale:
        return BitmapFromRows("Pictogram72",
                              {
                                  "                ",
                                  "                ",
                                  "gg            gg",
                                  "nngg        ggnn",
                                  "nnnnggwwwwggnnnn",
                                  "nnnnnnwwwwnnnnnn",
                                  "nnnnnnnnnnnnnnnn",
                                  "                ",
                                  "   b   b   b    ",
                                  "   b   b   b    ",
                                  "  bbb bbb bbb   ",
                                  "   b   b   b    ",
                                  "                ",
                                  "                ",
                                  "                ",
                                  "                ",
                              },
                              {{'g', kGrass}, {'n', kSoil}, {'w', kWater}, {'b', kWater}});
    // Gravel 'o' is packed inside a 'k' outline set into the soil rows.
    case TBuiltinPicture::InfiltrationTrench:
        return BitmapFromRows(
            "Pictogram73",
            {
                "gggggggggggggggg",
                "nnnnnnnnnnnnnnnn",
                "nnkkkkkkkkkkkknn",
                "nnko o o o o knn",
                "nnk o o o o oknn",
                "nnko o o o o knn",
                "nnk o o o o oknn",
                "nnkkkkkkkkkkkknn",
                "nnnnnnnnnnnnnnnn",
                "                ",
                "   b   b   b    ",
                "   b   b   b    ",
                "  bbb bbb bbb   ",
                "   b   b   b    ",
                "                ",
                "                ",
            },
            {{'g', kGrass}, {'n', kSoil}, {'k', kOutline}, {'o', kGravel}, {'b', kWater}});
    // A 'k' outlined shaft runs down through the soil, with 'w' water cells inside it.
    case TBuiltinPicture::InfiltrationShaft:
        return BitmapFromRows(
            "Pictogram74",
            {
                "gggggkkkkkkggggg",
                "nnnnnk    knnnnn",
                "nnnnnkkkkkknnnnn",
                "nnnnnk    knnnnn",
                "nnnnnkkkkkknnnnn",
                "nnnnnkwwwwknnnnn",
                "nnnnnkkkkkknnnnn",
                "nnnnnkwwwwknnnnn",
                "nnnnnkkkkkknnnnn",
                "     b    b     ",
                "     b    b     ",
                "    bbb  bbb    ",
                "     b    b     ",
                "                ",
                "                ",
                "                ",
            },
            {{'g', kGrass}, {'n', kSoil}, {'k', kOutline}, {'w', kWater}, {'b', kWater}});
    }
    // Reached only for a value that matches none of the enumerators, because the switch has no
    // default; the result is a default-constructed bitmap.
    return {};
}

} // namespace

// The array is indexed by the enumerator's integer value, so its entries must stay in enumerator
// order. A new enumerator needs a new entry here and a larger array size. The static is
// initialised on the first call, and C++ makes that initialisation thread-safe.
const TBitmap& BuiltinPicture(TBuiltinPicture picture) {
    static const std::array<TBitmap, 7> pictures{
        Make(TBuiltinPicture::Regen),
        Make(TBuiltinPicture::Bild1),
        Make(TBuiltinPicture::InfiltrationSurface),
        Make(TBuiltinPicture::InfiltrationBasin),
        Make(TBuiltinPicture::InfiltrationSwale),
        Make(TBuiltinPicture::InfiltrationTrench),
        Make(TBuiltinPicture::InfiltrationShaft),
    };
    // There is no bounds check, so the argument must be one of the seven enumerators.
    return pictures[std::size_t(picture)];
}

// For example, index 72 gives 2 + 72 - 70 = 4, which is InfiltrationSwale; 69 and 75 both fall
// outside the range and return Bild1.
const TBitmap& Pictogram(int index) {
    if (index < 70 || index > 74)
        return BuiltinPicture(TBuiltinPicture::Bild1);
    return BuiltinPicture(TBuiltinPicture(int(TBuiltinPicture::InfiltrationSurface) + index - 70));
}

} // namespace quelmo

// Where the game draws over its pictures, and so what the art leaves to it.
#pragma once

namespace art {

// Picture pixels x0..x1, y0..y1, the edges included.
struct Box {
    int x0, y0, x1, y1;
};

// The menu and score pictures show only these rows; above and below is black.
constexpr int kContentTop = 38;
constexpr int kContentBottom = 288;
// The best-scores picture holds only its heading: the game writes the lines.
constexpr int kHeadingTop = 72;
constexpr int kHeadingBottom = 93;

// The backdrops: the well the creatures fall through, whose rows down to
// kScoreBandBottom stay black behind the score line, and the black box of
// the next creature.
constexpr Box kWell{4, 5, 180, 244};
constexpr int kScoreBandBottom = 31;
constexpr Box kPreviewBox{196, 6, 226, 46};

// The colour-blind marks, in sprite pixels: where the 10 x 10 symbol goes,
// and the band of the creature each mark sprite covers.
constexpr Box kMarkSymbol{7, 23, 16, 32};
constexpr Box kMarkBand{5, 23, 18, 32};

}  // namespace art

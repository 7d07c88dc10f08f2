#pragma once

namespace quelmo {

class TCadModel;

// How the selected shapes are lined up on the first of them, or put on the grid.
enum class TAlignY { None, Top, Centre, Bottom, Grid };
enum class TAlignX { None, Left, Middle, Right, Grid };

// Visits the selected shapes in list order; the first is the reference, whose edge or middle
// the others take, each keeping its width and height. Grid puts every shape's
// X1 or Y1 on a multiple of grid (the minor grid spacing).
void AlignSelection(TCadModel& drawing, TAlignY y, TAlignX x, double grid);

} // namespace quelmo

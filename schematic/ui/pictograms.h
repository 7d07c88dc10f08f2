#pragma once

#include <QIcon>
#include <QString>

namespace quelmo {

// The pictogram of a toolbar command or of a shape kind, drawn by this program at whatever
// size and pixel ratio it is shown, so it stays sharp on dense screens. Component kinds are
// drawn by their own shapes; graphic kinds and commands by hand. Names are kind codes ("KEM",
// "LIN", ...) or command names: "SelSin", "SelCrs", "SelWin", "Pan", "Zoom", "ZoomAll",
// "ZoomSelected", "New", "Open", "Save", "Print", "Rotate", "MirrorH", "MirrorV", "Address",
// "Calculator", "Help", "Simulation". An unknown name gives an empty icon.
QIcon Pictogram(const QString& name);

// Whether a pictogram of that name exists.
bool HasPictogram(const QString& name);

} // namespace quelmo

// Renders a drawing that holds every shape kind into a picture file, for the documentation:
//   quelmo-drawing-kinds docs/drawing-kinds.png
#include "schematic/box_shapes.h"
#include "schematic/component_drawing.h"
#include "schematic/dimension_shape.h"
#include "schematic/painter/drawing_picture.h"
#include "schematic/poly_shapes.h"

#include <iostream>

using namespace quelmo;

namespace {

// Components flow to the right from the catchments on the left into one discharge point; the
// rain gauge feeds the catchments; the graphics follow below, each named by its kind.
void BuildKindsDrawing(ComponentDrawing& d) {
    TCadShape* root = d.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
    // The root stays in the model for the components to hang under, but is not drawn.
    root->Visible = false;
    const auto component = [&](const char* code, const char* name, double x, double y) {
        TCadShape* s = d.CreateShape(code, name, x, y);
        s->SetDirection(3);
        return s;
    };
    TCadShape* reg = component("REG", "Regenschreiber", -170, 275);
    TCadShape* kem = component("KEM", "MW-Netz", 0, 500);
    TCadShape* kes = component("KES", "SW-Netz", 0, 400);
    TCadShape* ker = component("KER", "RW-Netz", 0, 300);
    TCadShape* aeo = component("AEO", "natürliches EZG", 0, 180);
    TCadShape* aek = component("AEK", "AEV", 0, 60);
    TCadShape* rub = component("RUB", "RÜB", 150, 500);
    TCadShape* ru = component("RU", "RÜ", 160, 400);
    TCadShape* rkb = component("RKB", "RKB", 150, 300);
    TCadShape* oma = component("OMA", "Maßnahme", 150, 180);
    TCadShape* vfl = component("VFL", "Versickerungsfläche", 160, 60);
    TCadShape* klg = component("KLG", "Kläranlage", 340, 450);
    TCadShape* est = component("EST", "Einleitung", 520, 330);
    component("VBE", "Versickerungsbecken", 340, 60);
    component("VMU", "Versickerungsmulde", 470, 60);
    component("VRI", "Versickerungsrigole", 600, 60);
    component("VSC", "Versickerungsschacht", 730, 60);

    // Links act on the current selection, so clearing it first makes s the only source and keeps
    // earlier picks from being linked too.
    const auto link = [&](TCadShape* s, void (TCadModel::*how)(TCadShape*, bool), TCadShape* t) {
        d.DeselectAll();
        d.Select(s);
        (d.*how)(t, true);
    };
    const auto follow = [&](TCadShape* s, TCadShape* t) {
        d.DeselectAll();
        d.Select(s);
        d.LinkFollower(t);
    };
    // KEM, KES, KER and AEO share the one gauge; AEK gets none.
    for (TCadShape* c : {kem, kes, ker, aeo})
        link(c, &TCadModel::LinkRainGauge, reg);
    // Followers form the flow: each network into its structure, RUB and RU into KLG, then RKB, OMA
    // and KLG into EST; AEK into VFL is a separate chain.
    follow(kem, rub);
    follow(kes, ru);
    follow(ker, rkb);
    follow(aeo, oma);
    follow(aek, vfl);
    follow(rub, klg);
    follow(ru, klg);
    follow(rkb, est);
    follow(oma, est);
    follow(klg, est);
    // RUB and RU get a second link to EST through LinkBUE and LinkKUE, beside their follower links
    // to KLG.
    link(rub, &TCadModel::LinkBUE, est);
    link(ru, &TCadModel::LinkKUE, est);
    d.DeselectAll();
    // SplitLinks works on the selection, so RKB alone is selected before its follower link is
    // split.
    d.Select(rkb);
    d.SplitLinks(TSplitKind::Follower);
    d.DeselectAll();

    const auto graphic = [&](const char* code, const char* caption, double x, double y, double w,
                             double h) {
        TCadShape* s = d.CreateShape(code, caption, x, y);
        // A zero width and height keep the size CreateShape gave the kind; otherwise the far
        // corner is set from the given size.
        if (w > 0 || h > 0) {
            s->X2 = x + w;
            s->Y2 = y + h;
        }
        // Every graphic gets text position 6; only the TEX is set back to 0 below.
        s->TextPos = 6;
        return s;
    };
    TCadShape* line = graphic("LIN", "LIN Linie", -150, -150, 110, 50);
    line->Val = "Text an der Linie";
    graphic("Arc", "Arc Bogen", 20, -160, 0, 0);
    graphic("Cho", "Cho Sehne", 130, -160, 0, 0);
    graphic("PIE", "PIE Kreisausschnitt", 240, -185, 0, 0);
    TCadShape* rec = graphic("REC", "REC Rechteck", 400, -170, 90, 60);
    rec->Val = "Rechteck mit umbrochenem Text";
    TCadShape* rre = graphic("RRE", "RRE abgerundet", 540, -170, 90, 60);
    rre->Val = "abgerundetes Rechteck";
    graphic("RAU", "RAU Raute", 680, -170, 80, 60);

    TCadShape* yon = graphic("YON", "YON Entscheidung", -150, -340, 100, 70);
    yon->Val = "Q > Qkrit?";
    graphic("CIR", "CIR Ellipse / Kreis", 0, -330, 80, 60);
    graphic("BMP", "BMP Bild", 130, -335, 70, 65);
    // POL, POG and Dim are created at the origin and cast to their own classes to set points or
    // the second end; the casts rely on CreateShape returning those classes for these codes.
    auto* pol = static_cast<TCadPOL*>(graphic("POL", "POL Poly-Linie", 0, 0, 0, 0));
    pol->Points = {{250, -330}, {280, -280}, {310, -320}, {340, -270}, {370, -310}};
    auto* pog = static_cast<TCadPOG*>(graphic("POG", "POG Polygon", 0, 0, 0, 0));
    pog->Points = {{420, -330}, {500, -330}, {520, -290}, {470, -260}, {410, -290}};
    TCadShape* dot = graphic("DOT", "DOT Punkt", 580, -310, 0, 0);
    dot->Val = "*";
    TCadShape* tex = graphic("TEX", "TEX Text", 670, -300, 0, 0);
    tex->Val = "TEX Text";
    tex->TextPos = 0; // a text shows itself
    auto* dim = static_cast<TCadDim*>(graphic("Dim", "Dim Vermaßung", -150, -440, 0, 0));
    dim->X2 = 50;
    dim->Y2 = -440;
    dim->DimFormat = "%.1f m";
    TCadShape* imp = graphic("IMP", "IMP Beschriftungsfeld", 120, -560, 0, 0);
    imp->Val = "Ingenieurbüro Beispiel#Hauptstraße 1#02826#Görlitz#03581 123456#03581 123457#"
               "info@example.de#2024-07#Entwässerung Musterstadt#Variante A#Stadt Musterstadt#"
               "01.07.2024#";
    // Each earlier step cleared the selection, so the rectangle ends as the only selected shape.
    d.Select(rec);
}

} // namespace

int main(int argc, char** argv) {
    // Without an argument the picture is written to drawing-kinds.png in the working directory.
    const std::string path = argc > 1 ? argv[1] : "drawing-kinds.png";
    const auto format = PictureFormatOf(path);
    // Exit codes: 2 for an unknown picture format, 1 for a rendering error, 0 for success.
    if (!format) {
        std::cerr << "Bildformat unbekannt (png, svg oder pdf): " << path << '\n';
        return 2;
    }
    ComponentDrawing drawing;
    drawing.Name = "Figurenarten";
    BuildKindsDrawing(drawing);
    // Messages gathered while building are printed, but the picture is rendered regardless.
    for (const std::string& m : drawing.Messages())
        std::cerr << m << '\n';
    PictureOptions options;
    options.Zoom = 1.0;
    const std::string error = RenderDrawingPicture(drawing, path, *format, options);
    // An empty string from RenderDrawingPicture means the picture was written.
    if (!error.empty()) {
        std::cerr << error << '\n';
        return 1;
    }
    return 0;
}

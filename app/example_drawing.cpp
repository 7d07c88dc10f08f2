/*
 * Builds the example network on a project's drawing through NetworkBuilder, gives every shape the
 * drawing's font, adds a bold heading text, and finally lets the project summarize.
 */
#include "app/example_drawing.h"

#include "app/example_project.h"
#include "app/project.h"
#include "schematic/drawing.h"
#include "schematic/network_builder.h"

namespace quelmo {

void BuildExampleDrawing(Project& project, const std::string& rainFile) {
    TCadModel& drawing = project.Drawing();
    NetworkBuilder net(drawing);
    BuildExampleNetwork(net, rainFile);

    for (const auto& shape : drawing.Shapes())
        shape->Font = drawing.Font;
    // CreateComponent may return null, and then the drawing simply has no heading.
    if (TCadShape* heading = project.CreateComponent("TEX", "Überschrift", 60, 880)) {
        heading->Val =
            "Beispielstadt am Weidenbach – Langzeitsimulation mit der Regenreihe Görlitz";
        heading->Font.SetSize(12);
        heading->Font.Style = fsBold;
    }
    // Summarize comes last, so the summaries see every shape and link that was just built.
    project.Summarize();
}

} // namespace quelmo
